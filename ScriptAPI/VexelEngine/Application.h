// Application, SystemInfo, iPhone, Screen and QualitySettings: the
// script-facing classes through which scripts change and quit levels, ask
// what platform, language and device they run on, reach the
// persistent-data folder, open web links, listen to the engine's log and
// read the screen. Each member calls its registered native function,
// resolved once by name and cached.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptAPI/VexelEngine/ScriptDelegate.h"

namespace VexelEngine
{
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

// Only REvudoVaveri (8) is ever produced; the other values are ours.
enum class RuntimePlatform : int32_t
{
    OSXEditor = 0,
    OSXPlayer = 1,
    WindowsPlayer = 2,
    OSXWebPlayer = 3,
    OSXDashboardPlayer = 4,
    WindowsWebPlayer = 5,
    WindowsEditor = 7,
    REvudoVaveri = 8,
    XBOX360,
    PS3,
    Android,
    NaCl,
    LinuxPlayer,
    FlashPlayer,
    MetroPlayerX86,
    MetroPlayerX64,
    MetroPlayerARM,
    WP8Player,
    BB10Player,
    BlackBerryPlayer,
    TizenPlayer,
    PSP2,
    PS4,
    PSMPlayer,
    XboxOne,
    SamsungTVPlayer,
};

enum class SystemLanguage : int32_t
{
    Afrikaans = 0, Arabic = 1, Basque = 2, Belarusian = 3, Bulgarian = 4, Catalan = 5, Chinese = 6, Czech = 7,
    Danish = 8, Dutch = 9, English = 10, Estonian = 11, Faroese = 12, Finnish = 13, French = 14, German = 15,
    Greek = 16, Hebrew = 17, Hugarian = 18, Icelandic = 19, Indonesian = 20, Italian = 21, Japanese = 22,
    Korean = 23, Latvian = 24, Lithuanian = 25, Norwegian = 26, Polish = 27, Portuguese = 28, Romanian = 29,
    Russian = 30, SerboCroatian = 31, Slovak = 32, Slovenian = 33, Spanish = 34, Swedish = 35, Thai = 36,
    Turkish = 37, Ukrainian = 38, Vietnamese = 39, Unknown = 40,
    Hungarian = Hugarian,
};

// Bits of the pending and granted rights.
enum class UserAuthorization : int32_t
{
    WebCam = 1,
    Microphone = 2,
};

enum class ScreenOrientation : int32_t
{
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
    Landscape = LandscapeLeft,
};

enum class ColorSpace : int32_t
{
    Uninitialized = -1,
    Gamma = 0,
    Linear = 1,
};

enum class iPhoneGeneration : int32_t
{
    Unknown = 0, iPhone = 1, iPhone3G = 2, iPhone3GS = 3, iPodTouch1Gen = 4, iPodTouch2Gen = 5,
    iPodTouch3Gen = 6, iPad1Gen = 7, iPhone4 = 8, iPodTouch4Gen = 9, iPad2Gen = 10, iPhone4S = 11, iPad3Gen = 12,
    iPhone5 = 13, iPodTouch5Gen = 14, iPadMini1Gen = 15, iPad4Gen = 16, iPhone5C = 17, iPhone5S = 18,
    iPad5Gen = 19, iPadMini2Gen = 20, iPhone6 = 21, iPhone6Plus = 22, iPadMini3Gen = 23, iPadAir2 = 24,
    iPhoneUnknown = 10001, iPadUnknown = 10002, iPodTouchUnknown = 10003,
};

struct Resolution
{
    VX_SCRIPT_STRUCT(Resolution)
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RefreshRate = 0;

    int32_t width() const { return m_Width; }
    void width(int32_t value) { m_Width = value; }
    int32_t height() const { return m_Height; }
    void height(int32_t value) { m_Height = value; }
    int32_t refreshRate() const { return m_RefreshRate; }
    void refreshRate(int32_t value) { m_RefreshRate = value; }
};

// The script log handler's delegate: (condition, stack trace, type).
class LogCallback final : public ScriptDelegate<LogCallback, const vx::String&, const vx::String&, LogType>
{
    VX_SCRIPT_CLASS(LogCallback, vx::ScriptObject)
    using ScriptDelegate::ScriptDelegate;
};

class Application : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Application, vx::ScriptObject)
    // Queues the level load and returns before anything is loaded.
    static void LoadLevel(const vx::String& name);
    // The operation tracking the queued load; null when the level is not
    // in the build (the level error is logged).
    static vx::Ref<vx::ScriptObject> LoadLevelAsync(const vx::String& monoLevelName, int32_t index, bool additive,
                                                    bool mustCompleteNextFrame);
    static void Quit();
    static bool isPlaying();
    static bool isEditor();
    static RuntimePlatform platform();
    static void CaptureScreenshot(const vx::String& filename);
    static void CaptureScreenshot(const vx::String& filename, int32_t superSize);
    static void runInBackground(bool value);
    static vx::String persistentDataPath();
    static void OpenURL(const vx::String& url);
    static SystemLanguage systemLanguage();

    static void RegisterLogCallback(const vx::Ref<LogCallback>& handler);
    static void SetLogCallbackDefined(bool defined, bool threaded);
    // Called by the engine's log forwarder; the type travels as its number.
    static void CallLogCallback(const vx::String& logString, const vx::String& stackTrace, int32_t type);

    static void ReplyToUserAuthorizationRequest(bool reply);
    static void ReplyToUserAuthorizationRequest(bool reply, bool remember);
    static int32_t GetUserAuthorizationRequestMode();
    static int32_t GetUserAuthorizationRequestMode_Internal();

    // The script's log handler; null when none. Unguarded: main thread only.
    static inline vx::Ref<LogCallback> s_LogCallback;
};

class SystemInfo : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(SystemInfo, vx::ScriptObject)
    static vx::String deviceUniqueIdentifier();
    static vx::String deviceName();
    static bool supportsGyroscope();
};

class iPhone : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(iPhone, vx::ScriptObject)
    static iPhoneGeneration generation();
};

class Screen : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Screen, vx::ScriptObject)
    static int32_t width();
    static int32_t height();
    static float dpi();
    static ScreenOrientation orientation();
    // -1 keeps the device awake; any other value lets it sleep.
    static void sleepTimeout(int32_t value);
};

class QualitySettings : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(QualitySettings, vx::ScriptObject)
    static void SetQualityLevel(int32_t index, bool applyExpensiveChanges);
    static ColorSpace activeColorSpace();
};
}
