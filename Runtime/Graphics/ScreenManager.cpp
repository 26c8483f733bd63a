// The screen manager's base class and the global instance (see
// ScreenManager.h).
#include "Runtime/Graphics/ScreenManager.h"

#include <cassert>

#include "Runtime/Misc/PlayerSettings.h"

namespace
{
// Records screen requests during the frame and supplies default behaviour for whatever a
// platform's manager does not override. RequestResolution only stores values;
// SetRequestedResolution later hands them to the virtual SetResolutionImmediate, whose base
// version changes nothing. Orientation switches update a bit mask and then call the installed
// handler. The manager pointer, the two callbacks and the window rectangle are process-wide state
// behind the free functions at the end.
ScreenManager* gScreenManager = nullptr;
void (*gAutoOrientationChangeHandler)() = nullptr;
void (*gWindowRectFunction)(float, float, float, float) = nullptr;
float gWindowRect[4] = {0, 0, 0, 0};
}

// Nothing is applied here, so a second request before the next SetRequestedResolution replaces the
// first.
void ScreenManager::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    m_ResolutionWidthRequest = width;
    m_ResolutionHeightRequest = height;
    m_FullscreenRequest = fullscreen ? 1 : 0;
    m_RefreshRateRequest = refreshRate;
}

bool ScreenManager::SetRequestedResolution()
{
    bool changed = false;
    if (m_ResolutionWidthRequest != -1 && m_ResolutionHeightRequest != -1)
    {
        SetResolutionImmediate(m_ResolutionWidthRequest, m_ResolutionHeightRequest, m_FullscreenRequest == 1,
                               m_RefreshRateRequest);
        // Clearing the full-screen request together with the size keeps the next block from
        // running: a request for 1280 by 720 in full screen is applied by one call, not two.
        m_ResolutionWidthRequest = m_ResolutionHeightRequest = m_FullscreenRequest = m_RefreshRateRequest = -1;
        changed = true;
    }
    if (m_FullscreenRequest != -1)
    {
        SetIsFullScreenImmediate(m_FullscreenRequest != 0);
        m_FullscreenRequest = -1;
        changed = true;
    }
    return changed;
}

bool ScreenManager::SetResolutionImmediate(int, int, bool, int) { return false; }

ScreenManager::Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = GetWidth();
    resolution.height = GetHeight();
    resolution.refreshRate = 0;
    return resolution;
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
    // The flag must be stored first: setting the unchanged visibility again lets an overriding
    // SetShowCursor act on the new position.
    m_CursorInWindow = inside;
    SetShowCursor(GetShowCursor());
}

void ScreenManager::SetupScreenManagerEditor(float width, float height)
{
    // Adding a half rounds to the nearest whole pixel, so 719.5 becomes 720 and 719.4 becomes 719.
    m_Width = int(unsigned(width + 0.5f));
    m_Height = int(unsigned(height + 0.5f));
}

void ScreenManager::SetIsOrientationEnabled(int orientationBit, bool enabled)
{
    if (enabled)
        m_EnabledOrientations |= orientationBit;
    else
        m_EnabledOrientations &= ~orientationBit;
    NotifyAutoOrientationChange();
}

void ScreenManager::SetIsFullScreenImmediate(bool fullscreen)
{
    // Does nothing when the mode already matches; otherwise the size is kept and 0 is passed as
    // refresh rate.
    if (IsFullScreen() != fullscreen)
        SetResolutionImmediate(GetWidth(), GetHeight(), fullscreen, 0);
}

void ScreenManager::SetAllowCursorLock(bool allow)
{
    m_AllowCursorLock = allow;
    // Forbidding the lock also releases one that is held; allowing it again does not restore it.
    if (!allow)
        SetLockCursor(false);
}

void ScreenManager::EnableOrientationsFromPlayerSettings()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return;
    const int bits[4] = {kAutorotateToPortrait, kAutorotateToPortraitUpsideDown, kAutorotateToLandscapeRight,
                         kAutorotateToLandscapeLeft};
    // Each pass goes through SetIsOrientationEnabled, whose base version notifies the handler, so
    // the handler can see a mask that is only partly updated.
    for (int index = 0; index < 4; ++index)
        SetIsOrientationEnabled(bits[index], settings->GetAutoRotationAllowed(index));
}

void ScreenManager::RequestConcreteOrientationFromPlayerSettings(int defaultOrientation)
{
    const int orientations[4] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};
    if (defaultOrientation >= 0 && defaultOrientation < 4)
        RequestOrientation(orientations[defaultOrientation]);
}

ScreenManager& GetScreenManager()
{
    // Callers that may run while no manager is set need GetScreenManagerPtr instead.
    assert(gScreenManager != nullptr);
    return *gScreenManager;
}

ScreenManager* GetScreenManagerPtr() { return gScreenManager; }

// The manager must come from new, because ReleaseScreenManager deletes it.
void SetScreenManager(ScreenManager* manager) { gScreenManager = manager; }

void ReleaseScreenManager()
{
    delete gScreenManager;
    gScreenManager = nullptr;
}

void NotifyAutoOrientationChange()
{
    if (gAutoOrientationChangeHandler != nullptr)
        gAutoOrientationChangeHandler();
}

void SetAutoOrientationChangeHandler(void (*handler)()) { gAutoOrientationChangeHandler = handler; }

void SetRenderManagerWindowRect(float x, float y, float width, float height)
{
    // Stored before the call, so a callback that reads the rectangle back gets the new values.
    gWindowRect[0] = x;
    gWindowRect[1] = y;
    gWindowRect[2] = width;
    gWindowRect[3] = height;
    if (gWindowRectFunction != nullptr)
        gWindowRectFunction(x, y, width, height);
}

void GetRenderManagerWindowRect(float& x, float& y, float& width, float& height)
{
    x = gWindowRect[0];
    y = gWindowRect[1];
    width = gWindowRect[2];
    height = gWindowRect[3];
}

void SetRenderManagerWindowRectFunction(void (*function)(float, float, float, float))
{
    // Installing a function does not replay the kept rectangle; it is first called at the next
    // SetRenderManagerWindowRect.
    gWindowRectFunction = function;
}
