// The screen manager: for the whole engine, the size of the screen, its
// orientation, the resolution and orientation that scripts asked for, the
// cursor state and whether the device may dim. This base class holds the
// requests and the default answers; the platform's screen manager
// (Platform/Host/ScreenManagerIPhone) is the one instance of the process,
// made at engine start (InitScreenManager) and deleted at clean-up.
// Main thread only.
#pragma once

#include <vector>

class LowerResBlitTexture;

enum ScreenOrientation
{
    kScreenOrientationNone = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Bits of the orientations enabled for autorotation.
enum EnabledOrientation
{
    kAutorotateToPortrait = 1,
    kAutorotateToPortraitUpsideDown = 2,
    kAutorotateToLandscapeLeft = 4,
    kAutorotateToLandscapeRight = 8,
};

inline bool IsPortraitKind(int orientation) { return orientation == kPortrait || orientation == kPortraitUpsideDown; }
inline bool IsLandscapeKind(int orientation) { return orientation == kLandscapeLeft || orientation == kLandscapeRight; }

class ScreenManager
{
public:
    struct Resolution
    {
        int width = 0;
        int height = 0;
        int refreshRate = 0;
    };

    ScreenManager() = default;
    virtual ~ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;

    virtual void RequestResolution(int width, int height, bool fullscreen, int refreshRate);
    // End of frame: applies a pending resolution request, then a pending
    // full-screen request; true when either happened.
    virtual bool SetRequestedResolution();
    virtual bool SetResolutionImmediate(int width, int height, bool fullscreen, int refreshRate);
    virtual std::vector<Resolution> GetResolutions() const { return {}; }
    virtual Resolution GetCurrentResolution() const;
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool) {}
    virtual bool GetLockCursor() const { return false; }
    virtual void SetLockCursor(bool) {}
    virtual bool GetAllowLayeredRendering() const { return true; }
    virtual void SetAllowLayeredRendering(bool) {}
    virtual int GetScreenTimeout() const { return -1; }
    virtual void SetScreenTimeout(int) {}
    virtual bool GetIsFocused() const { return true; }
    virtual void SetIsFocused(bool) {}
    virtual bool GetCursorInsideWindow() const { return m_CursorInWindow; }
    virtual void SetCursorInsideWindow(bool inside);
    virtual int GetWidth() const { return m_Width; }
    virtual int GetHeight() const { return m_Height; }
    virtual float GetDPI() const { return 0.0f; }
    virtual bool IsFullScreen() const { return m_IsFullscreen; }
    virtual bool IsStereoscopic() const { return false; }
    virtual bool IsMultiDisplayEnabled() const { return false; }
    virtual void RequestOrientation(int orientation) { m_RequestedOrientation = orientation; }
    virtual int GetScreenOrientation() const { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int orientation) { m_ScreenOrientation = orientation; }
    virtual void SetupScreenManagerEditor(float width, float height);
    virtual void SetIsOrientationEnabled(int orientationBit, bool enabled);

    void SetIsFullScreenImmediate(bool fullscreen);
    void SetAllowCursorLock(bool allow);
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }
    bool IsOrientationEnabled(int orientationBit) const { return (m_EnabledOrientations & orientationBit) != 0; }
    int GetEnabledOrientations() const { return m_EnabledOrientations; }
    int GetRequestedOrientation() const { return m_RequestedOrientation; }
    // Applies the player settings' four autorotation flags (portrait,
    // upside down, landscape right, landscape left) to bits 1, 2, 8, 4.
    void EnableOrientationsFromPlayerSettings();
    // Setting 0, 1, 2, 3 requests orientation 1, 2, 4, 3; others nothing.
    void RequestConcreteOrientationFromPlayerSettings(int defaultOrientation);
    // The texture through which the shell draws a lower-resolution frame
    // over the screen: made on first use (and again when the engine's
    // clean-up destroyed it), then the same object. Null while its class is
    // not registered. Defined with the texture class (VexelGraphics).
    LowerResBlitTexture* GetBlitTexture();

    // The pending request, -1 where none.
    int GetRequestedWidth() const { return m_ResolutionWidthRequest; }
    int GetRequestedHeight() const { return m_ResolutionHeightRequest; }
    int GetRequestedFullScreen() const { return m_FullscreenRequest; }
    int GetRequestedRefreshRate() const { return m_RefreshRateRequest; }

protected:
    int m_ResolutionWidthRequest = -1;
    int m_ResolutionHeightRequest = -1;
    int m_FullscreenRequest = -1;
    int m_RefreshRateRequest = -1;
    bool m_AllowCursorLock = true;
    bool m_CursorInWindow = false;
    bool m_IsFullscreen = false;
    int m_Width = 0;
    int m_Height = 0;
    int m_EnabledOrientations = 0;
    int m_ScreenOrientation = kPortrait;
    int m_RequestedOrientation = kScreenOrientationNone;
    int m_BlitTextureInstanceID = 0;
};

ScreenManager& GetScreenManager();
// Null before InitScreenManager and after ReleaseScreenManager.
ScreenManager* GetScreenManagerPtr();
// Makes the platform's screen manager the global one (engine start) and
// installs it as the player loop's screen service.
void InitScreenManager();
void ReleaseScreenManager();
void SetScreenManager(ScreenManager* manager);

// Asks the platform to re-evaluate which interface orientations it allows
// (the shell installs it; nothing happens before).
void NotifyAutoOrientationChange();
void SetAutoOrientationChangeHandler(void (*handler)());

// The render manager's window rectangle: kept here, and passed on to the
// function the render manager installs (none installed: only kept).
void SetRenderManagerWindowRect(float x, float y, float width, float height);
void GetRenderManagerWindowRect(float& x, float& y, float& width, float& height);
void SetRenderManagerWindowRectFunction(void (*function)(float x, float y, float width, float height));
