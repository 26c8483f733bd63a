// The in-app web-page view: a page drawn by the page engine (WebPagePlugin.h)
// over the whole screen, on white, with the game's bar of controls below
// it: back, forward, reload and the loading indicator (the controls a page
// is shown with) and "Close". While it shows, the player is paused (the
// game's last frame stays under it, its sound and time stop, it takes no
// touches) and its view over the window takes the touches, which reach the
// page as touches (a tap, a drag that scrolls), and the keyboard, which
// the page has while the view shows; "Close" takes the view away, ends its
// web process and sets the player running again, on the screen that was
// open. A load that fails shows the error page of the page engine.
//
// The controls are the bundle's pictures that the data builder paints in
// the game's button style (WebViewBack, WebViewForward, WebViewReload,
// WebViewClose); a missing one is drawn as a plain button.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Classes/Vexel/MovieDrawing.h"
#include "Platform/Host/HostView.h"
#include "Platform/Host/WebPagePlugin.h"

struct VexelDisplaySurfaceGLES;

class WebViewController
{
public:
    // The controls, in the bar's order.
    enum Control
    {
        kBack,
        kForward,
        kReload,
        kClose,
        kControlCount,
    };
    // Where the page and the controls lie on a screen of that size, in
    // pixels, origin top left.
    struct Layout
    {
        MovieRect page, bar, indicator;
        MovieRect controls[kControlCount];
        bool shown[kControlCount] = {};
    };
    static Layout LayoutFor(float width, float height, bool showControls);

    WebViewController();
    ~WebViewController();
    WebViewController(const WebViewController&) = delete;
    WebViewController& operator=(const WebViewController&) = delete;

    // Makes the page engine's page for a screen of that size (false: the
    // program has none) and lays the view over it.
    bool init(float screenWidth, float screenHeight, float pixelsPerPoint, bool showControls);
    void load(const std::string& url);
    // The screen took another size (a window resized): the view and its
    // page are laid out again for it.
    void Resize(float screenWidth, float screenHeight);
    // "Close": the view goes and the player runs again.
    void action();

    // One turn: takes the page's newest picture and draws the view.
    void Draw(VexelDisplaySurfaceGLES& surface);

    HostView& view() { return m_View; }
    WebPageState State() const;
    const Layout& CurrentLayout() const { return m_Layout; }
    // The control under the finger (kControlCount: none).
    int PressedControl() const { return m_Pressed; }

private:
    // Lays the view over a screen of that size; the page's options for it.
    WebPageOptions LayOut(float screenWidth, float screenHeight);
    void Touched(int phase, const std::vector<PlatformTouch>& changed);
    bool Enabled(int control, const WebPageState& state) const;
    void LoadPictures(VexelDisplaySurfaceGLES& surface);

    std::unique_ptr<IWebPage> m_webView;
    MovieRect m_closeButton;
    HostView m_View;
    Layout m_Layout;
    float m_PixelsPerPoint = 1;
    bool m_ShowControls = true;
    MovieDrawer m_Drawer;
    WebPageFrame m_Frame;
    bool m_FrameUploaded = false;
    unsigned m_PageTexture = 0;
    unsigned m_Pictures[kControlCount] = {};
    bool m_PicturesLoaded = false;
    unsigned m_Generation = 0;
    int m_Pressed = kControlCount;
    bool m_PageTouch = false;
};

// The presenter of the web-page plug-in (ShowWebPage): shows the page in
// the presented view, presenting one first when none is.
void ShowPageInWebView(const std::string& url, bool showControls);
void InstallWebViewController();
// The presented view (null: none, also once it is being dismissed).
WebViewController* PresentedWebViewController();
// One turn of the presented view on the display; false when none is.
bool DrawPresentedWebView(VexelDisplaySurfaceGLES& surface);
// Takes the presented view away (its controller goes on the next turn)
// and sets the player running.
void DismissWebViewController();
// The screen took another size: the presented view follows it.
void ResizePresentedWebView(float screenWidth, float screenHeight);
// The application goes: the presented view leaves the window and is let go.
void ForgetPresentedWebView();
