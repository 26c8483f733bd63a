// The in-app web-page view and its presentation (see WebViewController.h).
#include "Classes/Vexel/WebViewController.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Classes/PluginBase/LifeCycleListener.h"
#include "Classes/UI/BundleImage.h"
#include "Classes/Vexel/DisplayManager.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/TouchInput.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The game's colours: the navy of its bars, the gold of its highlights.
constexpr float kBarColor[4] = {0x1B / 255.0f, 0x2F / 255.0f, 0x57 / 255.0f, 1};
constexpr float kTrackColor[4] = {0x0C / 255.0f, 0x16 / 255.0f, 0x30 / 255.0f, 1};
constexpr float kProgressColor[4] = {0xF5 / 255.0f, 0xC2 / 255.0f, 0x42 / 255.0f, 1};
constexpr float kWhite[4] = {1, 1, 1, 1};
constexpr float kPressedVeil[4] = {1, 1, 1, 0.35f};
constexpr float kDisabledVeil[4] = {0x1B / 255.0f, 0x2F / 255.0f, 0x57 / 255.0f, 0.6f};
// A picture that is missing is drawn in its button's colour.
constexpr float kPlainButton[WebViewController::kControlCount][4] = {
    {0.23f, 0.56f, 0.90f, 1}, {0.23f, 0.56f, 0.90f, 1}, {0.14f, 0.65f, 0.63f, 1}, {0.88f, 0.27f, 0.23f, 1}};
const char* const kPictureNames[WebViewController::kControlCount] = {"WebViewBack", "WebViewForward", "WebViewReload",
                                                                     "WebViewClose"};
// The buttons' shape, width over height, as the pictures are painted.
constexpr float kButtonAspect[WebViewController::kControlCount] = {1.85f, 1.85f, 1.85f, 1.85f};

// Pages are laid out for the phone the game is made for: 320 points high.
constexpr float kDevicePointsHigh = 320.0f;

// A screen's side as the view lays itself out for it: a pixel at least,
// and no more than a page's picture can be, whatever the host reported.
float ScreenSide(float side)
{
    constexpr float kLargest = 16384.0f;
    return std::isfinite(side) ? std::clamp(side, 1.0f, kLargest) : 1.0f;
}
}  // namespace

// ---- Layout ---------------------------------------------------------------------------

WebViewController::Layout WebViewController::LayoutFor(float width, float height, bool showControls)
{
    Layout layout;
    width = ScreenSide(width);
    height = ScreenSide(height);
    // The bar is a tenth of the screen's height, the page the rest.
    const float bar = std::round(std::max(height * 0.1f, 24.0f));
    layout.page = {0, 0, width, std::max(height - bar, 1.0f)};
    layout.bar = {0, layout.page.height, width, height - layout.page.height};
    const float margin = std::round(bar * 0.1f);
    const float buttonHeight = bar - 2 * margin;
    float left = margin;
    for (int c = kBack; c <= kReload; ++c)
    {
        const float buttonWidth = std::round(buttonHeight * kButtonAspect[c]);
        layout.controls[c] = {left, layout.bar.y + margin, buttonWidth, buttonHeight};
        layout.shown[c] = showControls;
        left += buttonWidth + margin;
    }
    const float closeWidth = std::round(buttonHeight * kButtonAspect[kClose]);
    layout.controls[kClose] = {width - margin - closeWidth, layout.bar.y + margin, closeWidth, buttonHeight};
    layout.shown[kClose] = true;
    // The indicator runs between the reload button and "Close".
    const float indicatorLeft = showControls ? left + margin : margin;
    const float indicatorRight = layout.controls[kClose].x - 2 * margin;
    const float indicatorHeight = std::max(std::round(bar * 0.16f), 2.0f);
    layout.indicator = {indicatorLeft, layout.bar.y + (layout.bar.height - indicatorHeight) / 2,
                        std::max(indicatorRight - indicatorLeft, 0.0f), indicatorHeight};
    return layout;
}

// ---- The controller ---------------------------------------------------------------------

WebViewController::WebViewController() = default;

WebViewController::~WebViewController()
{
    for (unsigned& picture : m_Pictures)
        m_Drawer.DeleteTexture(picture);
    m_Drawer.DeleteTexture(m_PageTexture);
}

bool WebViewController::init(float screenWidth, float screenHeight, float pixelsPerPoint, bool showControls)
{
    m_PixelsPerPoint = pixelsPerPoint > 0 && std::isfinite(pixelsPerPoint) ? pixelsPerPoint : 1.0f;
    m_ShowControls = showControls;
    const WebPageOptions options = LayOut(screenWidth, screenHeight);
    m_View.SetMultipleTouchEnabled(false);
    m_View.SetTouchHandler([this](int phase, const std::vector<PlatformTouch>& changed,
                                  const std::vector<PlatformTouch>&) { Touched(phase, changed); });
    m_View.SetKeyHandlers(
        [this](const std::string& name, bool down) {
            if (m_webView)
                m_webView->Key(name, down);
        },
        [this](const std::string& text) {
            if (m_webView)
                m_webView->Text(text);
        });
    m_webView = CreateWebPage(options);
    return m_webView != nullptr;
}

WebPageOptions WebViewController::LayOut(float screenWidth, float screenHeight)
{
    screenWidth = ScreenSide(screenWidth);
    screenHeight = ScreenSide(screenHeight);
    m_Layout = LayoutFor(screenWidth * m_PixelsPerPoint, screenHeight * m_PixelsPerPoint, m_ShowControls);
    m_closeButton = m_Layout.controls[kClose];
    m_View.SetFrame(0, 0, screenWidth, screenHeight);
    WebPageOptions options;
    options.width = int(m_Layout.page.width);
    options.height = int(m_Layout.page.height);
    options.zoom = ScreenSide(screenHeight * m_PixelsPerPoint) / kDevicePointsHigh;
    return options;
}

void WebViewController::Resize(float screenWidth, float screenHeight)
{
    // A finger down on a control would be lifted over another one.
    m_Pressed = kControlCount;
    const WebPageOptions options = LayOut(screenWidth, screenHeight);
    if (m_webView)
        m_webView->Resize(options.width, options.height, options.zoom);
}

void WebViewController::load(const std::string& url)
{
    if (m_webView)
        m_webView->Load(url);
}

void WebViewController::action() { DismissWebViewController(); }

WebPageState WebViewController::State() const { return m_webView ? m_webView->State() : WebPageState(); }

bool WebViewController::Enabled(int control, const WebPageState& state) const
{
    switch (control)
    {
        case kBack: return state.canGoBack;
        case kForward: return state.canGoForward;
        default: return true;
    }
}

void WebViewController::Touched(int phase, const std::vector<PlatformTouch>& changed)
{
    if (changed.empty() || !m_webView)
        return;
    const PlatformTouch& touch = changed.front();
    const float x = touch.location.x * m_PixelsPerPoint, y = touch.location.y * m_PixelsPerPoint;
    const MovieRect& page = m_Layout.page;
    const int pageX = int(std::floor(x - page.x)), pageY = int(std::floor(y - page.y));
    if (phase == kTouchBegan)
    {
        m_Pressed = kControlCount;
        m_PageTouch = page.Contains(x, y);
        if (m_PageTouch)
        {
            m_webView->Touch(0, pageX, pageY);
            return;
        }
        for (int c = 0; c < kControlCount; ++c)
            if (m_Layout.shown[c] && m_Layout.controls[c].Contains(x, y))
                m_Pressed = c;
        return;
    }
    if (m_PageTouch)
    {
        // A drag that leaves the page stays the page's until it ends.
        const int clampedX = std::clamp(pageX, 0, int(page.width) - 1);
        const int clampedY = std::clamp(pageY, 0, int(page.height) - 1);
        if (phase == kTouchMoved || phase == kTouchStationary)
            m_webView->Touch(1, clampedX, clampedY);
        else
        {
            m_webView->Touch(2, clampedX, clampedY);
            m_PageTouch = false;
        }
        return;
    }
    if (phase == kTouchMoved || phase == kTouchStationary)
        return;
    const int pressed = m_Pressed;
    m_Pressed = kControlCount;
    // A control acts when the finger is lifted over it.
    if (phase != kTouchEnded || pressed == kControlCount || !m_Layout.controls[pressed].Contains(x, y) ||
        !Enabled(pressed, m_webView->State()))
        return;
    switch (pressed)
    {
        case kBack: m_webView->GoBack(); break;
        case kForward: m_webView->GoForward(); break;
        case kReload: m_webView->Reload(); break;
        case kClose: action(); break;
        default: break;
    }
}

void WebViewController::LoadPictures(VexelDisplaySurfaceGLES& surface)
{
    m_PicturesLoaded = true;
    for (int c = 0; c < kControlCount; ++c)
    {
        BundleImage picture = LoadBundleImage(kPictureNames[c]);
        if (picture.rgba.empty())
            continue;
        // The reader gives the rows bottom first; the drawer takes them top first.
        const size_t row = size_t(picture.width) * 4;
        std::vector<uint8_t> flipped(picture.rgba.size());
        for (int y = 0; y < picture.height; ++y)
            std::memcpy(&flipped[size_t(y) * row], &picture.rgba[size_t(picture.height - 1 - y) * row], row);
        m_Drawer.Upload(surface, m_Pictures[c], picture.width, picture.height, flipped.data());
    }
}

void WebViewController::Draw(VexelDisplaySurfaceGLES& surface)
{
    if (m_Drawer.Generation() != m_Generation)
    {
        // The drawer's context was made anew: its textures went with the old one.
        m_Generation = m_Drawer.Generation();
        std::fill(std::begin(m_Pictures), std::end(m_Pictures), 0u);
        m_PageTexture = 0;
        m_PicturesLoaded = false;
        m_FrameUploaded = false;
    }
    if (!m_PicturesLoaded)
        LoadPictures(surface);
    if (m_webView && m_webView->TakeFrame(m_Frame))
        m_FrameUploaded = false;
    if (!m_FrameUploaded && !m_Frame.rgba.empty())
        m_FrameUploaded = m_Drawer.Upload(surface, m_PageTexture, m_Frame.width, m_Frame.height, m_Frame.rgba.data());
    const WebPageState state = State();

    std::vector<MovieOverlay> overlays;
    overlays.push_back({m_Layout.bar, {kBarColor[0], kBarColor[1], kBarColor[2], kBarColor[3]}});
    for (int c = 0; c < kControlCount; ++c)
    {
        if (!m_Layout.shown[c])
            continue;
        const MovieRect& rect = m_Layout.controls[c];
        if (m_Pictures[c] != 0)
            overlays.push_back({rect, {1, 1, 1, 1}, m_Pictures[c]});
        else
            overlays.push_back({rect, {kPlainButton[c][0], kPlainButton[c][1], kPlainButton[c][2], 1}});
        if (!Enabled(c, state))
            overlays.push_back({rect, {kDisabledVeil[0], kDisabledVeil[1], kDisabledVeil[2], kDisabledVeil[3]}});
        else if (c == m_Pressed)
            overlays.push_back({rect, {kPressedVeil[0], kPressedVeil[1], kPressedVeil[2], kPressedVeil[3]}});
    }
    if (state.loading && m_Layout.indicator.width > 0)
    {
        MovieRect filled = m_Layout.indicator;
        // A load that has not reported any progress yet shows a sliver.
        filled.width = std::round(filled.width * float(std::clamp(state.progress, 0.05, 1.0)));
        overlays.push_back({m_Layout.indicator, {kTrackColor[0], kTrackColor[1], kTrackColor[2], kTrackColor[3]}});
        overlays.push_back({filled, {kProgressColor[0], kProgressColor[1], kProgressColor[2], kProgressColor[3]}});
    }
    // The page's picture at its own size from the page's corner: one pixel
    // of the page is one of the screen.
    MovieRect picture;
    if (m_FrameUploaded)
        picture = {m_Layout.page.x, m_Layout.page.y, float(m_Frame.width), float(m_Frame.height)};
    m_Drawer.Draw(surface, kWhite, m_FrameUploaded ? m_PageTexture : 0, picture, overlays);
}

// ---- The presentation -----------------------------------------------------------------

namespace
{
std::shared_ptr<WebViewController> gPresentedWebView;
}

void ShowPageInWebView(const std::string& url, bool showControls)
{
    if (!gPresentedWebView)
    {
        VexelAppController* app = GetAppControllerPtr();
        if (app == nullptr)
            return;
        auto controller = std::make_shared<WebViewController>();
        const HostScreen& screen = app->mainScreen();
        if (!controller->init(screen.width, screen.height, screen.scale, showControls))
        {
            WarningString("ShowWebPage: this program has no web engine; the page is not shown");
            return;
        }
        gPresentedWebView = std::move(controller);
        AppController_SendMainViewControllerNotification(kVexelMainViewWillDisappear);
        AddWindowSubview(gPresentedWebView->view());
        AppController_SendMainViewControllerNotification(kVexelMainViewDidDisappear);
        // The game waits under the page, as under a movie.
        SetPlayerPause(kPlayerPaused);
    }
    gPresentedWebView->load(url);
}

void InstallWebViewController() { SetWebPagePresenter(&ShowPageInWebView); }

WebViewController* PresentedWebViewController() { return gPresentedWebView.get(); }

bool DrawPresentedWebView(VexelDisplaySurfaceGLES& surface)
{
    if (!gPresentedWebView)
        return false;
    // Kept for the turn: nothing in the drawing may end it, but be sure.
    const std::shared_ptr<WebViewController> presented = gPresentedWebView;
    presented->Draw(surface);
    return true;
}

void DismissWebViewController()
{
    if (!gPresentedWebView)
        return;
    std::shared_ptr<WebViewController> dismissed = std::move(gPresentedWebView);
    gPresentedWebView.reset();
    RemoveWindowSubview(dismissed->view());
    SetPlayerPause(kPlayerRunning);
    AppController_SendMainViewControllerNotification(kVexelMainViewWillAppear);
    // The controller may be in its own touch handler: it goes next turn,
    // and its page's web process with it; the game's view is back in sight
    // then.
    PerformOnNextTurn([dismissed] { AppController_SendMainViewControllerNotification(kVexelMainViewDidAppear); });
}

void ResizePresentedWebView(float screenWidth, float screenHeight)
{
    if (gPresentedWebView)
        gPresentedWebView->Resize(screenWidth, screenHeight);
}

void ForgetPresentedWebView()
{
    if (!gPresentedWebView)
        return;
    RemoveWindowSubview(gPresentedWebView->view());
    gPresentedWebView.reset();
}
