// The engine's side of the boundary between the application shell and the
// engine: plain functions with C linkage whose names begin with Vexel.
// The shell calls these to start and stop the engine, run one frame, pause
// and resume, ask about the rendering interface and the settings, hand over
// its drawing surfaces, report resizes, notifications and input. Most are
// thin and forward to one engine service. All main thread.
//
// Process exits are requests to the running application
// (RequestApplicationExit): the run loop ends after the current turn and
// the process returns the status.
#pragma once

#include <string>
#include <vector>

// The rendering interface codes, and the interface through which the shell
// calls these functions.
#include "Classes/IPlayerLayer.h"

class HostView;
struct PlatformTouch;
struct PlatformLocalNotification;
struct PlatformValue;

// The frame-rate target for the frame loop: 30 when none is set (0 or
// less), at most 60.
int TargetFPSFor(int targetFrameRate);
// Multisample counts are 0 to 4.
int ClampMSAASamples(int samples);
// The player setting targetIOSGraphics allows an interface code: -1 allows
// all, else the codes up to the setting.
bool RenderingAPIAllowed(int targetIOSGraphics, int api);

// The data folder the player reads (default: the bundle's "Data"); the
// command line may name another.
void SetPlayerDataFolder(const std::string& folder);
// A scene of the build's list that the start loads in place of the first
// scene once that is loaded (empty: none). A name the build does not list
// ends the start as a first scene that fails does.
void SetPlayerStartLevel(const std::string& levelName);

extern "C"
{
// Start and stop.
bool VexelParseCommandLine(int argc, const char* const* argv);
// Engine start without graphics; false (after the console line and an
// exit request with status 1) when the script runtime or the engine fails.
bool VexelInitApplicationNoGraphics(const char* bundlePath);
// Graphics start; false (status 1) when the device or the engine's
// graphics fail.
bool VexelInitApplicationGraphics();
void VexelLoadApplication();
// The player's clean-up (scripts told, preferences written, engine
// objects destroyed); the runtime's own clean-up follows at process end.
void VexelCleanup();
// Whether the engine runs (between the start and the clean-up).
bool VexelIsEngineRunning();

// Frames, pause and focus.
void VexelPlayerLoop();
void VexelForcedPlayerLoop();
void VexelInputProcess();
void VexelPause(bool pause);
bool VexelIsPaused();
void VexelSetPlayerFocus(bool focus);
int VexelGetTargetFPS();
void VexelFinishRendering();
void VexelCaptureScreenshot();
bool VexelIsCaptureScreenshotRequested();

// The rendering interface and surfaces.
bool VexelIsRenderingAPISupported(int api);
bool VexelHasRenderingAPIExtension(const char* extension);
void* VexelCreateUpdateExternalColorSurfaceGLES(int api, void* surface, unsigned texture, unsigned renderbuffer,
                                                int width, int height, bool is32bit, int samples, bool backBuffer);
void* VexelCreateUpdateExternalDepthSurfaceGLES(int api, void* surface, unsigned texture, unsigned renderbuffer,
                                                int width, int height, bool is24bit, int samples, bool backBuffer);
void VexelDestroyExternalColorSurfaceGLES(int api, void* surface);
void VexelDestroyExternalDepthSurfaceGLES(int api, void* surface);
void VexelRegisterFBO(int api, void* color, void* depth, unsigned framebuffer);
void VexelSetDefaultFBO(int api, void* color, void* depth);
// The pair becomes the default target; the back buffer's size (the colour
// surface's) goes to the screen manager.
void VexelReportBackbufferChange(void* color, void* depth, int width, int height);
void VexelBlitToSystemFB(unsigned texture, int textureWidth, int textureHeight, int systemWidth, int systemHeight);
void VexelDisableRenderBuffers(void* color, void* depth);

// Resolution and orientation.
void VexelRequestRenderingResolution(unsigned width, unsigned height);
void VexelGetRenderingResolution(unsigned* width, unsigned* height);
void VexelGetSystemResolution(unsigned* width, unsigned* height);
void VexelReportResizeView(unsigned width, unsigned height, int orientation);
bool VexelIsOrientationEnabled(int orientationBit);
int VexelRequestedScreenOrientation();
const char* VexelGetLaunchScreenXib();

// Player settings.
bool VexelUse32bitDisplayBuffer();
bool VexelUse24bitDepthBuffer();
bool VexelUseAnimatedAutorotation();
int VexelGetTargetResolution();
int VexelGetAccelerometerFrequency();
int VexelGetDesiredMSAASampleCount(int defaultSampleCount);

// Events for the next frame and the display list.
void VexelADBannerViewWasClicked();
void VexelADBannerViewWasLoaded();
void VexelADInterstitialADWasLoaded();
void VexelUpdateDisplayList();

// Input.
void VexelSetJoystickPosition(int joystick, int axis, float value);
void VexelSetKeyState(int key, bool pressed);
int VexelStringToKey(const char* name);
void VexelSensorsSetGyroRotationRate(int gyro, float x, float y, float z);
void VexelSensorsSetGyroRotationRateUnbiased(int gyro, float x, float y, float z);
void VexelSensorsSetGravity(int gyro, float x, float y, float z);
void VexelSensorsSetUserAcceleration(int gyro, float x, float y, float z);
void VexelSensorsSetAttitude(int gyro, float x, float y, float z, float w);
void VexelDidAccelerate(float x, float y, float z, double timestamp);
void VexelSetViewTouchProcessing(const HostView* view, int policy);
void VexelDropViewTouchProcessing(const HostView* view);
}

// The touches of one event of the game view, and all touches of the event.
void VexelSendTouchesBegin(const std::vector<PlatformTouch>& touches, const std::vector<PlatformTouch>& all);
void VexelSendTouchesEnded(const std::vector<PlatformTouch>& touches, const std::vector<PlatformTouch>& all);
void VexelSendTouchesCancelled(const std::vector<PlatformTouch>& touches, const std::vector<PlatformTouch>& all);
void VexelSendTouchesMoved(const std::vector<PlatformTouch>& touches, const std::vector<PlatformTouch>& all);

// Makes these functions the shell's player layer (IPlayerLayer). Done while
// the program's static objects are made wherever the player layer is
// linked; a test that put a stand-in in its place puts them back with it.
void InstallPlayerLayer();
