// The platform's screen manager: its size and orientation come from the
// game view through g_ViewInfo, which the shell updates whenever the view
// is laid out (ViewInfo_OnViewResized) or a drawing surface is recreated
// (ViewInfo_OnBackbufferResized). Requests of scripts are stored here and
// read back by the shell. Main thread only.
#pragma once

#include "Runtime/Graphics/ScreenManager.h"

struct ViewInfo
{
    int viewWidth = 0;     // game view size in pixels, as last reported
    int viewHeight = 0;
    int screenWidth = 0;   // the size the engine renders at
    int screenHeight = 0;
    int requestedWidth = -1;
    int requestedHeight = -1;
    int currentOrientation = 0;
    int requestedOrientation = 0;
};

extern ViewInfo g_ViewInfo;

class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int width, int height, bool fullscreen, int refreshRate) override;
    bool SetResolutionImmediate(int, int, bool, int) override { return true; }
    Resolution GetCurrentResolution() const override;
    int GetScreenTimeout() const override;
    void SetScreenTimeout(int timeout) override;
    int GetWidth() const override { return g_ViewInfo.screenWidth; }
    int GetHeight() const override { return g_ViewInfo.screenHeight; }
    float GetDPI() const override;
    void RequestOrientation(int orientation) override;
    int GetScreenOrientation() const override { return g_ViewInfo.currentOrientation; }
    // Not supported: prints a console line and changes nothing.
    void SetScreenOrientation(int orientation) override;
};

// The view's new size in pixels and the orientation it was laid out for.
void ViewInfo_OnViewResized(int width, int height, int orientation);
// The drawing surface's new size: the screen size and the render
// manager's window.
void ViewInfo_OnBackbufferResized(int width, int height);
// Back to the values at load (tests and a restart after clean-up).
void ResetViewInfo();
