// The engine's entry points for the shell (see LibEntryPoint.h).
#include "PlatformDependent/rEvudoVaveri/LibEntryPoint.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <algorithm>

#include "Classes/ShellEntryPoints.h"
#include "Classes/Vexel/DisplayManager.h"
#include "Classes/VexelAppController.h"
#include "External/GameKit/GameCenter.h"
#include "Platform/Host/DisplayEntryPoints.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostGL.h"
#include "Platform/Host/MotionSensors.h"
#include "Platform/Host/PlatformEvents.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "Platform/Host/TouchInput.h"
#include "Platform/Prefs/PlayerPrefs.h"
#include "PlatformDependent/CommonWebPlugin/WebScripting.h"
#include "PlatformDependent/rEvudoVaveri/ContextGLES.h"
#include "PlatformDependent/rEvudoVaveri/HardwareReportServices.h"
#include "PlatformDependent/rEvudoVaveri/PlayerGfxDevice.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraPlayerLoop.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Fonts/FontDiscovery.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/opengles30/RenderTextureGLES30.h"
#include "Runtime/Graphics/LowerResBlitTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "ScriptAPI/VexelEngine/DisplayEvents.h"

namespace
{
// Empty means the bundle's own "Data" folder. It has to be set before
// VexelInitApplicationNoGraphics, which derives the other folders from it.
std::string gDataFolder;
std::string gStartLevel;
// True from the successful engine start until VexelCleanup, which uses it to shut down at most
// once.
bool gEngineRunning = false;

// Codes 1 and 2 both select the OpenGL ES 2 functions in ForAPI; any other code selects the ES 3
// ones.
bool IsGLES2(int api) { return api == 1 || api == 2; }

// Logged as an error: a quiet console shows why the start failed also
// after the start report ended.
void StartFailed(const char* what)
{
    InternalErrorConsole("   %s\n", what);
    // This only requests the exit and then returns, so each caller has to leave its own start
    // sequence itself.
    RequestApplicationExit(1, "the engine did not start");
}

// Null until the player settings are loaded. The getters below each supply a default for that
// case.
const PlayerSettings* Settings() { return GetPlayerSettingsPtr(); }

// The engine finds the built-in resources in the bundle's "Data". A data
// folder named on the command line comes with its own: serialized data
// that names them is sent there instead.
void UseBuiltinResourcesOfDataFolder(const std::string& dataFolder)
{
    const char* const kBuiltinResources = "library/vexel default resources";
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap(kBuiltinResources, std::string());
    manager.SetPathRemap(kBuiltinResources, AppendPathName(dataFolder, "vexel default resources"));
}

InputManager* Input() { return static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager)); }

void ProcessTouches(const std::vector<PlatformTouch>& touches, const std::vector<PlatformTouch>& all)
{
    iphone::OnProcessTouchEvents(touches, all);
}
}

void SetPlayerDataFolder(const std::string& folder) { gDataFolder = folder; }

void SetPlayerStartLevel(const std::string& levelName) { gStartLevel = levelName; }

extern "C" bool VexelParseCommandLine(int argc, const char* const* argv)
{
    // The runtime comes up before the arguments are stored. The result is true whatever they
    // contain, as nothing is validated here.
    RuntimeInitialize();
    SetupArgv(argc, argv);
    return true;
}

// First stage of the start, run before any graphics device exists. The script runtime comes first,
// then preferences and fonts, then the engine's managers; the orientation is requested last
// because it needs the screen manager and the loaded settings.
extern "C" bool VexelInitApplicationNoGraphics(const char* bundlePath)
{
    const std::string bundle = bundlePath != nullptr ? bundlePath : "";
    // With the bundle "/app" and no folder named, data is "/app/Data" and managed is
    // "/app/Data/Managed". With "/game" named they are "/game" and "/game/Managed", while the
    // bundle path still goes to the engine unchanged.
    const std::string data = gDataFolder.empty() ? AppendPathName(bundle, "Data") : gDataFolder;
    const std::string managed = AppendPathName(data, "Managed");
    if (!InitializeScriptingRuntimeFromMain(managed.c_str()))
    {
        StartFailed("the script runtime's initialization failed");
        return false;
    }
    PlayerPrefs::RegisterAsGlobalPreferencesStore();
    SetPlayerPrefsSyncFunction(&PlayerPrefs::Sync);
    // Font discovery looks at the data folder's own faces first, then at the
    // system's font folders (once, also when the player starts again).
    const std::string fonts = AppendPathName(data, "Fonts");
    std::vector<std::string> fontDirs = GetFontDirs();
    // Removing the folder before inserting it keeps a second start from listing it twice: [Fonts,
    // System] becomes [System] and then [Fonts, System] again.
    fontDirs.erase(std::remove(fontDirs.begin(), fontDirs.end(), fonts), fontDirs.end());
    fontDirs.insert(fontDirs.begin(), fonts);
    SetFontDirs(fontDirs);
    // The preset rows of the device's own font files follow its system version.
    const SystemVersionFlags& flags = GetSystemVersionFlags();
    FontPresetSystemVersion version;
    version.ios60orNewer = flags.ios60orNewer;
    version.ios70orNewer = flags.ios70orNewer;
    version.ios80orNewer = flags.ios80orNewer;
    version.ios81orNewer = flags.ios81orNewer;
    version.ios82orNewer = flags.ios82orNewer;
    SetFontPresetSystemVersion(version);
    InstallEngineAreas();
    InstallHardwareReportServices();
    if (!PlayerInitEngineNoGraphics(data, bundle))
    {
        // Refused after the loader came up (settings that cannot be read):
        // what did start is shut down here, as the engine never counts as
        // running and VexelCleanup passes it by.
        if (GetPersistentManagerPtr() != nullptr)
            PlayerCleanup(true, true);
        StartFailed("engine intialization failed");
        return false;
    }
    // Done only after the engine started, because the remap is kept by the persistent manager.
    if (!gDataFolder.empty())
        UseBuiltinResourcesOfDataFolder(gDataFolder);
    // From here on VexelCleanup is responsible for the shutdown, so a failure in a later stage
    // only reports itself and asks for the exit.
    gEngineRunning = true;
    InstallWebScriptingDelivery();
    GameCenter::InstallGameCenterCallbackDelivery();
    ScreenManager& screen = GetScreenManager();
    screen.EnableOrientationsFromPlayerSettings();
    // The value 4 leads to automatic rotation and also stands in when there are no settings. Any
    // other value is requested as one fixed orientation.
    const int orientation = Settings() != nullptr ? Settings()->defaultScreenOrientation : 4;
    if (orientation != 4)
        screen.RequestConcreteOrientationFromPlayerSettings(orientation);
    else
        screen.RequestOrientation(kAutoRotation);
    return true;
}

// Second stage of the start, after VexelInitApplicationNoGraphics. The device comes first, then
// the shell is told about it, then the engine's graphics start on it; motion and input begin only
// once all of that worked.
extern "C" bool VexelInitApplicationGraphics()
{
    if (!InitializePlayerGfxDevice())
    {
        StartFailed("gfx device intialization failed");
        return false;
    }
    GfxInited_VexelCallback();
    // False means no batch mode, in contrast to the headless player, which passes its own option.
    if (!PlayerInitEngineGraphics(false))
    {
        StartFailed("gfx intialization failed");
        return false;
    }
    VexelCoreMotionStart();
    InputInit();
    return true;
}

extern "C" void VexelLoadApplication()
{
    // A first scene the loader refuses ends the start: running on with an
    // empty scene would report success for a data folder that cannot play.
    if (!PlayerLoadFirstLevel())
    {
        StartFailed("the first scene of the data folder could not be loaded");
        return;
    }
    // The start level is loaded on top of the normal start: the first scene has to load even when
    // another one is named.
    if (!gStartLevel.empty() && !PlayerLoadLevelNamed(gStartLevel))
    {
        StartFailed(("the scene '" + gStartLevel + "' could not be loaded").c_str());
        return;
    }
    if (IsGfxDevice())
        GetGfxDevice().BeginFrameStats();
}

extern "C" void VexelCleanup()
{
    // Covers a start that failed early as well as a second call, such as the shell's own clean-up
    // after VexelPlayerLoop already ended the engine.
    if (!gEngineRunning)
        return;
    // The player goes down while the graphics device still exists, so that its objects can release
    // what they hold on the device.
    PlayerCleanup(true, true);
    // The displays' surfaces are the device's records: they go first.
    VexelDestroyDisplayRenderBuffers();
    ShutdownPlayerGfxDevice();
    gEngineRunning = false;
    // The runtime itself is cleaned up when the process ends (VexelMain),
    // once the shell that still holds engine memory has been torn down.
}

extern "C" bool VexelIsEngineRunning() { return gEngineRunning; }

extern "C" void VexelPlayerLoop()
{
    // Any state other than running skips the frame, so a quit request is not looked at either
    // until the player resumes.
    if (GetPlayerPause() != kPlayerRunning)
        return;
    PlayerLoop(false, true, nullptr);
    CountFrameRun();
    InputManager* input = Input();
    // Looked up after the frame, so the frame that asked to quit is complete. VexelCleanup tears
    // the engine down inside this call, and the shell must not count on a running engine once it
    // returns.
    if (input != nullptr && input->ShouldQuit())
    {
        VexelCleanup();
        RequestApplicationExit(0, "the game quit");
    }
}

// Runs one frame even while the player is paused, and leaves a quit request alone: only
// VexelPlayerLoop acts on it.
extern "C" void VexelForcedPlayerLoop()
{
    PlayerLoop(false, true, nullptr);
    CountFrameRun();
}

extern "C" void VexelInputProcess()
{
    if (GetPlayerPause() != kPlayerRunning)
        return;
    // The motion data is refreshed first, so that the input step which follows works with the
    // newest readings.
    VexelUpdateGyroData();
    InputProcess();
}

extern "C" void VexelPause(bool pause)
{
    SetPlayerPause(pause ? kPlayerPaused : kPlayerRunning);
    // Preferences are written on pausing as well as on resuming, since a paused application may be
    // ended without another call.
    PlayerPrefs::Sync();
}

extern "C" bool VexelIsPaused() { return GetPlayerPause() == kPlayerPaused; }

extern "C" void VexelSetPlayerFocus(bool focus) { SetPlayerFocus(focus ? 1 : 0); }

// Zero and negative rates mean no wish and give 30. A rate of 45 stays 45, and 120 is cut to 60.
int TargetFPSFor(int targetFrameRate)
{
    if (targetFrameRate <= 0)
        return 30;
    return std::min(targetFrameRate, 60);
}

// Bounds the count to 0 through 4: 8 becomes 4 and -1 becomes 0. Values in between pass unchanged,
// so 3 stays 3.
int ClampMSAASamples(int samples) { return std::clamp(samples, 0, 4); }

// The setting is an upper limit: 2 allows codes 1 and 2 and refuses 3, while -1 sets no limit.
bool RenderingAPIAllowed(int targetIOSGraphics, int api) { return targetIOSGraphics == -1 || targetIOSGraphics >= api; }

extern "C" int VexelGetTargetFPS() { return TargetFPSFor(GetTargetFrameRate()); }

extern "C" void VexelFinishRendering()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
}

extern "C" void VexelCaptureScreenshot() { UpdateCaptureScreenshot(); }

extern "C" bool VexelIsCaptureScreenshotRequested() { return IsScreenshotQueued(); }

extern "C" bool VexelIsRenderingAPISupported(int api)
{
    // Without player settings the limit is -1, so no API is refused just because the shell asks
    // early.
    return RenderingAPIAllowed(Settings() != nullptr ? Settings()->targetIOSGraphics : -1, api);
}

extern "C" bool VexelHasRenderingAPIExtension(const char* extension)
{
    // Before the device exists the shell asks the current context.
    if (IsGfxDevice())
        return QueryExtension(extension);
    // This path needs a current GL context, as it asks the context itself rather than the device.
    return HasGLExtension(extension);
}

// The API code is passed on unchanged; PlayerContextGLES reports the same number to the devices as
// the GLES version.
extern "C" int VexelGetSelectedGLESVersion() { return VexelSelectedRenderingAPI(); }

namespace
{
// The OpenGL ES 2 or the OpenGL ES 3 twin of a device function.
template <typename Function>
Function ForAPI(int api, Function gles2, Function gles30)
{
    // Both twins must have exactly the same signature, because the template deduces one function
    // type for the two. A parameter added to one of them stops the callers below from compiling.
    return IsGLES2(api) ? gles2 : gles30;
}

// The shell keeps surfaces as untyped pointers. The cast cannot adjust an address, so the pointer
// must have started as a RenderSurfaceBase pointer; null stays null.
RenderSurfaceBase* Record(void* surface) { return static_cast<RenderSurfaceBase*>(surface); }
}

extern "C" void* VexelCreateUpdateExternalColorSurfaceGLES(int api, void* surface, unsigned texture,
                                                           unsigned renderbuffer, int width, int height, bool is32bit,
                                                           int samples, bool backBuffer)
{
    // Declared first so that it lives until the device function has returned; the other surface
    // entry points below follow the same pattern.
    ScopedGfxDeviceOwnership context;
    return ForAPI(api, &VexelCreateUpdateExternalColorSurfaceGLES2, &VexelCreateUpdateExternalColorSurfaceGLES30)(
        Record(surface), texture, renderbuffer, width, height, is32bit, samples, backBuffer);
}

// The depth twin of the colour function above: the flag tells 24-bit depth here, where the other
// tells 32-bit colour.
extern "C" void* VexelCreateUpdateExternalDepthSurfaceGLES(int api, void* surface, unsigned texture,
                                                           unsigned renderbuffer, int width, int height, bool is24bit,
                                                           int samples, bool backBuffer)
{
    ScopedGfxDeviceOwnership context;
    return ForAPI(api, &VexelCreateUpdateExternalDepthSurfaceGLES2, &VexelCreateUpdateExternalDepthSurfaceGLES30)(
        Record(surface), texture, renderbuffer, width, height, is24bit, samples, backBuffer);
}

// The api has to be the one the surface was created with, as it alone decides which device's
// function receives the record.
extern "C" void VexelDestroyExternalColorSurfaceGLES(int api, void* surface)
{
    ScopedGfxDeviceOwnership context;
    ForAPI(api, &VexelDestroyExternalColorSurfaceGLES2, &VexelDestroyExternalColorSurfaceGLES30)(Record(surface));
}

extern "C" void VexelDestroyExternalDepthSurfaceGLES(int api, void* surface)
{
    ScopedGfxDeviceOwnership context;
    ForAPI(api, &VexelDestroyExternalDepthSurfaceGLES2, &VexelDestroyExternalDepthSurfaceGLES30)(Record(surface));
}

extern "C" void VexelRegisterFBO(int api, void* color, void* depth, unsigned framebuffer)
{
    ScopedGfxDeviceOwnership context;
    // Tells the device which framebuffer object already belongs to this pair of colour and depth
    // surfaces.
    ForAPI(api, &internal::RegisterExternalFBO, &internal::RegisterExternalFBOGLES30)(Record(color), Record(depth),
                                                                                     framebuffer);
}

extern "C" void VexelSetDefaultFBO(int api, void* color, void* depth)
{
    ScopedGfxDeviceOwnership context;
    // A missing colour surface or a missing device leaves the default framebuffer as it was.
    // VexelReportBackbufferChange depends on this when it has only a size to report.
    if (color == nullptr || !IsGfxDevice())
        return;
    ForAPI(api, &internal::SetExternalDefaultFBO, &internal::SetExternalDefaultFBOGLES30)(Record(color), Record(depth));
}

extern "C" void VexelReportBackbufferChange(void* color, void* depth, int width, int height)
{
    VexelSetDefaultFBO(VexelSelectedRenderingAPI(), color, depth);
    // The new size is reported even when the call above set no framebuffer.
    ViewInfo_OnBackbufferResized(width, height);
}

namespace
{
// The shell's own copy of the rendering, for when the engine cannot draw
// it: a data folder without the copy material (a damaged one) still shows
// its frame, and so does a threaded device, whose worker presents where
// the engine's drawing is not reachable. The shell has bound the system
// framebuffer; the target framebuffer holds the texture.
void CopyTargetToSystemFB(int textureWidth, int textureHeight, int systemWidth, int systemHeight)
{
    GLint system = 0;
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &system);
    const VexelDisplaySurfaceBase* main = GetMainDisplaySurface();
    const GLuint target = main != nullptr ? static_cast<const VexelDisplaySurfaceGLES*>(main)->targetFramebuffer : 0;
    // Leaves before any binding is changed, so the system framebuffer is still bound for the
    // shell.
    if (target == 0)
        return;
    gGL.glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
    gGL.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(system));
    // Stretches the whole texture area over the whole system area, for example 960x640 onto
    // 1920x1280, with linear filtering. Only colour is copied.
    gGL.glBlitFramebuffer(0, 0, textureWidth, textureHeight, 0, 0, systemWidth, systemHeight, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
    // Binding GL_FRAMEBUFFER sets the read and the draw binding together, which ends the split
    // made above.
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, GLuint(system));
    // The GL calls above went past the device, so the state it remembers may no longer match the
    // context.
    if (IsGfxDevice())
        GetGfxDevice().InvalidateState();
}

// The engine's window rectangle: the render manager's, or the one kept for
// it before it exists.
Rectf WindowRect()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        return manager->GetWindowRect();
    float x = 0, y = 0, width = 0, height = 0;
    GetRenderManagerWindowRect(x, y, width, height);
    return Rectf(x, y, width, height);
}

// Chooses between manager and kept value just as WindowRect does, so a rectangle read there can be
// given back here.
void SetWindowRect(const Rectf& rect)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetWindowRect(rect);
    else
        SetRenderManagerWindowRect(rect.x, rect.y, rect.width, rect.height);
}

// The device test has to come first, because GetGfxDevice is used below it.
bool EngineDrawsTheBlit()
{
    if (!IsGfxDevice() || ImageFilters::GetBlitCopyMaterial() == nullptr || GetScreenManagerPtr() == nullptr)
        return false;
    const auto* client = dynamic_cast<const GfxDeviceClient*>(&GetGfxDevice());
    // A device that is no client gives null from the cast and draws directly. A client draws only
    // when it is not threaded.
    return client == nullptr || !client->IsThreaded();
}
}  // namespace

extern "C" void VexelBlitToSystemFB(unsigned texture, int textureWidth, int textureHeight, int systemWidth,
                                    int systemHeight)
{
    ScopedGfxDeviceOwnership context;
    // Also keeps the texel size below from dividing by zero.
    if (textureWidth <= 0 || textureHeight <= 0)
        return;
    LowerResBlitTexture* blit = EngineDrawsTheBlit() ? GetScreenManager().GetBlitTexture() : nullptr;
    if (blit == nullptr)
    {
        CopyTargetToSystemFB(textureWidth, textureHeight, systemWidth, systemHeight);
        return;
    }
    // The engine draws the rendering over the whole system framebuffer:
    // its window is the system size for the draw, and given back after.
    const Rectf previous = WindowRect();
    SetWindowRect(Rectf(0.0f, 0.0f, float(systemWidth), float(systemHeight)));
    blit->SetSize(textureWidth, textureHeight);
    // One texel as a fraction of the texture: 1/960 by 1/640 for a 960x640 rendering.
    blit->SetTexelSize(1.0f / float(textureWidth), 1.0f / float(textureHeight));
    GfxDevice& device = GetGfxDevice();
    // The blit texture keeps its engine id and is pointed at the shell's GL texture, so no pixels
    // are copied for this step.
    device.UpdateExternalTextureFromNative(blit->GetTextureID(), intptr_t(texture));
    // Selected before the clear, which acts on the current render target.
    ImageFilters::SetCurrentRenderTarget(nullptr, 0);
    const float black[4] = {0, 0, 0, 1};
    device.Clear(kGfxClearColor, black, 1.0f, 0);
    // Only colour was cleared, so old depth values may remain. Always passing the test and writing
    // no depth keeps them from hiding the picture.
    device.SetDepthState(device.CreateDepthState(GfxDepthState{false, kFuncAlways}));
    ImageFilters::Blit(blit, nullptr);
    SetWindowRect(previous);
}

extern "C" void VexelDisableRenderBuffers(void* color, void* depth)
{
    ScopedGfxDeviceOwnership context;
    // Waits until the GPU has completed all issued commands, so that none still draws into the
    // buffers while the cameras are detached from them.
    gGL.glFinish();
    DetachCamerasFromSurfaces(RenderSurfaceHandle(Record(color)), RenderSurfaceHandle(Record(depth)));
}

// Reached from PlayerContextGLES::Present. Gathers the timings of the frame and the device's draw
// counters into one record for the shell, which does the actual presenting in its callback.
void PresentPlayerFrameGLES()
{
    FrameStatisticsRecord record;
    const FrameStats& stats = GetFrameStats();
    record.behaviourUpdateTime = stats.behaviourUpdateTime;
    record.renderTime = stats.renderTime;
    record.fixedStepCount = stats.fixedStepCount;
    // Without a device the four draw counters keep the record's initial values.
    if (IsGfxDevice())
    {
        const GfxDeviceStats::DrawStats& draws = GetGfxDevice().GetFrameStats().GetDrawStats();
        record.drawCalls = draws.calls;
        record.batches = draws.batches;
        record.triangles = draws.triangles;
        record.vertices = draws.vertices;
    }
    PresentContext_VexelCallback(&record);
}

extern "C" void VexelRequestRenderingResolution(unsigned width, unsigned height)
{
    printf_console("Requesting Resolution: %ux%u\n", width, height);
    // Before the screen manager exists the request is logged and then dropped, not kept for later.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(int(width), int(height), true, -1);
}

// A requested size counts only when it is positive, and each axis is decided separately: a request
// of 0 by 640 takes the width from the screen and 640 as the height. Both pointers must be valid.
extern "C" void VexelGetRenderingResolution(unsigned* width, unsigned* height)
{
    *width = unsigned(g_ViewInfo.requestedWidth > 0 ? g_ViewInfo.requestedWidth : g_ViewInfo.screenWidth);
    *height = unsigned(g_ViewInfo.requestedHeight > 0 ? g_ViewInfo.requestedHeight : g_ViewInfo.screenHeight);
}

// Negative sizes become 0 first, because -1 turned into an unsigned number would read as
// 4294967295.
extern "C" void VexelGetSystemResolution(unsigned* width, unsigned* height)
{
    *width = unsigned(std::max(0, g_ViewInfo.viewWidth));
    *height = unsigned(std::max(0, g_ViewInfo.viewHeight));
}

extern "C" void VexelReportResizeView(unsigned width, unsigned height, int orientation)
{
    ViewInfo_OnViewResized(int(width), int(height), orientation);
}

extern "C" bool VexelIsOrientationEnabled(int orientationBit)
{
    // Before the screen manager exists every orientation counts as disabled.
    return GetScreenManagerPtr() != nullptr && GetScreenManager().IsOrientationEnabled(orientationBit);
}

extern "C" int VexelRequestedScreenOrientation() { return g_ViewInfo.requestedOrientation; }

extern "C" const char* VexelGetLaunchScreenXib() { return nullptr; }

// Missing settings give the deeper formats, 32-bit colour here and 24-bit depth below.
extern "C" bool VexelUse32bitDisplayBuffer() { return Settings() == nullptr || Settings()->use32BitDisplayBuffer; }
extern "C" bool VexelUse24bitDepthBuffer() { return Settings() == nullptr || Settings()->use24BitDepthBuffer; }
// Missing settings turn the animated rotation off, unlike the two getters above; the numeric
// getters that follow give 0.
extern "C" bool VexelUseAnimatedAutorotation() { return Settings() != nullptr && Settings()->useOSAutorotation; }
extern "C" int VexelGetTargetResolution() { return Settings() != nullptr ? Settings()->targetResolution : 0; }
extern "C" int VexelGetAccelerometerFrequency() { return Settings() != nullptr ? Settings()->accelerometerFrequency : 0; }

extern "C" int VexelGetDesiredMSAASampleCount(int defaultSampleCount)
{
    int samples = defaultSampleCount;
    // Once quality settings exist, their level replaces the shell's default even when it is 0. The
    // clamp applies to both: a level of 8 gives 4.
    if (const QualitySettings* quality = GetQualitySettingsPtr())
        samples = quality->GetCurrent().antiAliasing;
    return ClampMSAASamples(samples);
}

extern "C" void VexelADBannerViewWasClicked() { iphone::ShouldFireAdBannerWasClicked(); }
extern "C" void VexelADBannerViewWasLoaded() { iphone::ShouldFireAdBannerWasLoaded(); }
extern "C" void VexelADInterstitialADWasLoaded() { iphone::ShouldFireAdInterstitialWasLoaded(); }

extern "C" void VexelUpdateDisplayList()
{
    void* screens[8] = {};
    int count = 0;
    // The array's capacity goes along with it, so at most eight displays are listed and count
    // stays a valid end for the range below.
    ListAvailableScreens(screens, 8, &count);
    // UpdateScriptDisplayList raises the displays-updated event first.
    UpdateScriptDisplayList(std::vector<void*>(screens, screens + count));
}

extern "C" void VexelSetJoystickPosition(int joystick, int axis, float value)
{
    // Input that arrives before the input manager exists is dropped; VexelSetKeyState does the
    // same.
    if (InputManager* input = Input())
        input->SetJoystickPosition(joystick, axis, value);
}

extern "C" void VexelSetKeyState(int key, bool pressed)
{
    if (InputManager* input = Input())
        input->SetKeyState(key, pressed);
}

// A null name gives 0 instead of reaching the lookup.
extern "C" int VexelStringToKey(const char* name) { return name != nullptr ? StringToKey(name) : 0; }

extern "C" void VexelSensorsSetGyroRotationRate(int gyro, float x, float y, float z) { SetGyroRotationRate(gyro, x, y, z); }
extern "C" void VexelSensorsSetGyroRotationRateUnbiased(int gyro, float x, float y, float z)
{
    SetGyroRotationRateUnbiased(gyro, x, y, z);
}
extern "C" void VexelSensorsSetGravity(int gyro, float x, float y, float z) { SetGravity(gyro, x, y, z); }
extern "C" void VexelSensorsSetUserAcceleration(int gyro, float x, float y, float z) { SetUserAcceleration(gyro, x, y, z); }
extern "C" void VexelSensorsSetAttitude(int gyro, float x, float y, float z, float w) { SetAttitude(gyro, x, y, z, w); }

extern "C" void VexelDidAccelerate(float x, float y, float z, double timestamp)
{
    iphone::OnDidAccelerate(Vector3f(x, y, z), timestamp);
}

// The policy belongs to the view pointer; VexelDropViewTouchProcessing takes the same pointer to
// remove it.
extern "C" void VexelSetViewTouchProcessing(const HostView* view, int policy) { iphone::SetTouchPolicy(view, policy); }
extern "C" void VexelDropViewTouchProcessing(const HostView* view) { iphone::DropTouchPolicy(view); }

// The four touch functions all end in the same call and pass nothing about which of them was used,
// so the phase of a touch has to be in its PlatformTouch record. The second list goes along
// unchanged beside the touches of this event.
void VexelSendTouchesBegin(const std::vector<PlatformTouch>& touches, const std::vector<PlatformTouch>& all)
{
    ProcessTouches(touches, all);
}
void VexelSendTouchesEnded(const std::vector<PlatformTouch>& touches, const std::vector<PlatformTouch>& all)
{
    ProcessTouches(touches, all);
}
void VexelSendTouchesCancelled(const std::vector<PlatformTouch>& touches, const std::vector<PlatformTouch>& all)
{
    ProcessTouches(touches, all);
}
void VexelSendTouchesMoved(const std::vector<PlatformTouch>& touches, const std::vector<PlatformTouch>& all)
{
    ProcessTouches(touches, all);
}
