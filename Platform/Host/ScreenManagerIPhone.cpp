// The platform's screen manager (see ScreenManagerIPhone.h).
#include "Platform/Host/ScreenManagerIPhone.h"

#include "Platform/Host/DeviceInfo.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/LogAssert.h"

// Keeps one shared record, g_ViewInfo, of the view's size, the size and orientation the game asked
// for, and the resulting screen size. Requests only fill in the requested fields; the screen size
// follows when ViewInfo_OnViewResized combines them with the view's real size, and
// ViewInfo_OnBackbufferResized then replaces it with the size it is given. InitScreenManager
// installs the manager and hands the player loop plain functions that look it up on every call, so
// they answer 0 or false while there is none.
ViewInfo g_ViewInfo;

namespace
{
// A requested size whose shape disagrees with the orientation is turned.
bool ShapeDisagrees(int orientation, int width, int height)
{
    // Equal sides never disagree, so a square size is left alone in either orientation.
    return (IsPortraitKind(orientation) && height < width) || (IsLandscapeKind(orientation) && width < height);
}

void SwapRequestIfShapeDisagrees(int orientation)
{
    if (g_ViewInfo.requestedWidth >= 1 && g_ViewInfo.requestedHeight >= 1 &&
        ShapeDisagrees(orientation, g_ViewInfo.requestedWidth, g_ViewInfo.requestedHeight))
        std::swap(g_ViewInfo.requestedWidth, g_ViewInfo.requestedHeight);
}

int ScreenWidthService() { return GetScreenManagerPtr() != nullptr ? GetScreenManager().GetWidth() : 0; }
int ScreenHeightService() { return GetScreenManagerPtr() != nullptr ? GetScreenManager().GetHeight() : 0; }
void CursorInsideWindowService(bool inside)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorInsideWindow(inside);
}
bool StereoscopicService() { return GetScreenManagerPtr() != nullptr && GetScreenManager().IsStereoscopic(); }
bool SetRequestedResolutionService()
{
    return GetScreenManagerPtr() != nullptr && GetScreenManager().SetRequestedResolution();
}
}

void ScreenManagerIPhone::RequestResolution(int width, int height, bool fullscreen, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreen, refreshRate);
    // A size below 1 is stored unturned and means no request: ViewInfo_OnViewResized then takes
    // the view's own size for that side.
    if (width < 1 || height < 1)
    {
        g_ViewInfo.requestedWidth = width;
        g_ViewInfo.requestedHeight = height;
        return;
    }
    // Auto-rotation names no shape, so the orientation last worked out from the view decides;
    // 960x640 asked for in portrait is stored as 640x960.
    const int orientation = g_ViewInfo.requestedOrientation == kAutoRotation ? g_ViewInfo.currentOrientation
                                                                             : g_ViewInfo.requestedOrientation;
    if (ShapeDisagrees(orientation, width, height))
        std::swap(width, height);
    g_ViewInfo.requestedWidth = width;
    g_ViewInfo.requestedHeight = height;
}

ScreenManager::Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = g_ViewInfo.screenWidth;
    resolution.height = g_ViewInfo.screenHeight;
    resolution.refreshRate = 60;
    return resolution;
}

int ScreenManagerIPhone::GetScreenTimeout() const { return IsIdleTimerEnabled() ? 15 : -1; }

// Just on or off is passed on: -1 turns the idle timer off, and every other value turns it on.
void ScreenManagerIPhone::SetScreenTimeout(int timeout) { SetIdleTimerEnabled(timeout != -1); }

float ScreenManagerIPhone::GetDPI() const { return VexelDeviceDPI(); }

void ScreenManagerIPhone::RequestOrientation(int orientation)
{
    ScreenManager::RequestOrientation(orientation);
    g_ViewInfo.requestedOrientation = orientation;
    // Under auto-rotation the request keeps its shape until the next view resize settles the
    // orientation.
    if (orientation != kAutoRotation)
        SwapRequestIfShapeDisagrees(orientation);
}

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    printf_console("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ViewInfo_OnViewResized(int width, int height, int orientation)
{
    g_ViewInfo.viewWidth = width;
    g_ViewInfo.viewHeight = height;
    // The view's shape wins over the reported orientation: kPortrait with a 1024x768 view becomes
    // kLandscapeLeft.
    int current = orientation;
    if (IsPortraitKind(orientation) && height < width)
        current = orientation == kPortrait ? kLandscapeLeft : kLandscapeRight;
    else if (IsLandscapeKind(orientation) && width < height)
        current = orientation == kLandscapeLeft ? kPortraitUpsideDown : kPortrait;
    g_ViewInfo.currentOrientation = current;
    // Must come before the screen size is taken from the request, or the old shape would be
    // copied.
    SwapRequestIfShapeDisagrees(current);
    g_ViewInfo.screenWidth = g_ViewInfo.requestedWidth > 0 ? g_ViewInfo.requestedWidth : width;
    g_ViewInfo.screenHeight = g_ViewInfo.requestedHeight > 0 ? g_ViewInfo.requestedHeight : height;
}

void ViewInfo_OnBackbufferResized(int width, int height)
{
    g_ViewInfo.screenWidth = width;
    g_ViewInfo.screenHeight = height;
    SetRenderManagerWindowRect(0.0f, 0.0f, float(width), float(height));
}

void ResetViewInfo() { g_ViewInfo = ViewInfo(); }

void InitScreenManager()
{
    ReleaseScreenManager();
    SetScreenManager(new ScreenManagerIPhone());
    PlayerLoopServices& services = GetPlayerLoopServices();
    services.GetScreenWidth = &ScreenWidthService;
    services.GetScreenHeight = &ScreenHeightService;
    services.SetCursorInsideWindow = &CursorInsideWindowService;
    services.IsStereoscopic = &StereoscopicService;
    services.SetRequestedResolution = &SetRequestedResolutionService;
}
