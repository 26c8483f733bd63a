// The in-app web-page view over a recording page engine, on the headless
// shell: the view asked for twice in one turn, "Close" tapped twice and
// the view asked for again in the turn it was closed, the application
// going while it shows, and the screen's sizes the view lays itself out
// for (a pixel, none, not a number).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Vexel/WebViewController.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/WebPagePlugin.h"
#include "Tests/Classes/HeadlessShellFixture.h"

namespace
{
// What the pages were asked, for every page made.
struct PageRecord
{
    std::vector<std::string> loads;
    std::vector<WebPageOptions> sizes;
    bool alive = true;
};
std::vector<std::shared_ptr<PageRecord>> gPages;

class RecordingPage final : public IWebPage
{
public:
    explicit RecordingPage(std::shared_ptr<PageRecord> record) : m_Record(std::move(record)) {}
    ~RecordingPage() override { m_Record->alive = false; }
    void Load(const std::string& url) override { m_Record->loads.push_back(url); }
    void GoBack() override {}
    void GoForward() override {}
    void Reload() override {}
    void Resize(int width, int height, double zoom) override
    {
        WebPageOptions options;
        options.width = width;
        options.height = height;
        options.zoom = zoom;
        m_Record->sizes.push_back(options);
    }
    void Touch(int, int, int) override {}
    void Key(const std::string&, bool) override {}
    void Text(const std::string&) override {}
    WebPageState State() override { return WebPageState(); }
    bool TakeFrame(WebPageFrame&) override { return false; }

private:
    std::shared_ptr<PageRecord> m_Record;
};

std::unique_ptr<IWebPage> MakeRecordingPage(const WebPageOptions& options)
{
    gPages.push_back(std::make_shared<PageRecord>());
    gPages.back()->sizes.push_back(options);
    return std::make_unique<RecordingPage>(gPages.back());
}

int LivePages()
{
    int live = 0;
    for (const auto& page : gPages)
        live += page->alive ? 1 : 0;
    return live;
}

bool Finite(const MovieRect& r)
{
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

class WebViewControllerTest : public HeadlessShellRunLoopTest
{
protected:
    WebViewControllerTest() : HeadlessShellRunLoopTest(480, 320) {}
    void SetUp() override
    {
        HeadlessShellRunLoopTest::SetUp();
        if (HasFatalFailure())
            return;
        gPages.clear();
        SetWebPageFactory(&MakeRecordingPage);
    }
    void TearDown() override
    {
        DismissWebViewController();
        RunPendingTurnWork();
        SetWebPageFactory(nullptr);
        gPages.clear();
        HeadlessShellRunLoopTest::TearDown();
    }
    static void Tap(const MovieRect& rect)
    {
        const Vector2f at(rect.x + rect.width / 2, rect.y + rect.height / 2);
        HostInput::PointerPress(0, at);
        HostInput::PointerRelease(0, at);
    }
};

TEST_F(WebViewControllerTest, AskedForTwiceInOneTurnOneViewShowsTheLaterPage)
{
    ShowWebPage("http://127.0.0.1:9/first", true);
    ShowWebPage("http://127.0.0.1:9/second", false);
    WebViewController* shown = PresentedWebViewController();
    ASSERT_NE(nullptr, shown);
    EXPECT_TRUE(IsWindowSubview(shown->view()));
    ASSERT_EQ(1u, gPages.size());
    EXPECT_EQ((std::vector<std::string>{"http://127.0.0.1:9/first", "http://127.0.0.1:9/second"}),
              gPages.front()->loads);
    RunPendingTurnWork();
    EXPECT_EQ(shown, PresentedWebViewController());
    EXPECT_EQ(1, LivePages());
}

TEST_F(WebViewControllerTest, CloseTappedTwiceEndsTheViewOnceAndTheViewCanBeAskedForAgainAtOnce)
{
    ShowWebPage("http://127.0.0.1:9/page", true);
    WebViewController* shown = PresentedWebViewController();
    ASSERT_NE(nullptr, shown);
    const MovieRect close = shown->CurrentLayout().controls[WebViewController::kClose];
    HostView& view = shown->view();
    Tap(close);
    EXPECT_EQ(nullptr, PresentedWebViewController());
    EXPECT_FALSE(IsWindowSubview(view));
    // The controller lives to the end of the turn it was closed in.
    Tap(close);
    EXPECT_EQ(nullptr, PresentedWebViewController());
    // Asked for again in that turn: a view of its own, and the closed one's
    // page goes with the turn.
    ShowWebPage("http://127.0.0.1:9/again", true);
    ASSERT_NE(nullptr, PresentedWebViewController());
    ASSERT_EQ(2u, gPages.size());
    EXPECT_EQ(2, LivePages());
    RunPendingTurnWork();
    EXPECT_FALSE(gPages[0]->alive);
    EXPECT_TRUE(gPages[1]->alive);
    EXPECT_EQ(std::vector<std::string>{"http://127.0.0.1:9/again"}, gPages[1]->loads);
    DismissWebViewController();
    DismissWebViewController();
    RunPendingTurnWork();
    EXPECT_EQ(0, LivePages());
}

// The application goes while the view shows (and just after "Close"):
// the shown view's page ends at once and its view leaves the window; the
// closed one's goes with the turn's work the run drops.
TEST_F(WebViewControllerTest, TheApplicationGoingWhileTheViewShowsEndsItsPage)
{
    ShowWebPage("http://127.0.0.1:9/closed", true);
    DismissWebViewController();
    ShowWebPage("http://127.0.0.1:9/shown", true);
    WebViewController* shown = PresentedWebViewController();
    ASSERT_NE(nullptr, shown);
    HostView& view = shown->view();
    ASSERT_EQ(2u, gPages.size());
    ForgetPresentedWebView();
    EXPECT_EQ(nullptr, PresentedWebViewController());
    EXPECT_FALSE(IsWindowSubview(view));
    EXPECT_FALSE(gPages[1]->alive);
    EXPECT_TRUE(gPages[0]->alive);
    ClearPendingTurnWork();
    EXPECT_EQ(0, LivePages());
    ForgetPresentedWebView();
    DismissWebViewController();
}

// Every screen size lays out a page of at least a pixel, finite, with a
// zoom above 0, and "Close" within the screen.
TEST_F(WebViewControllerTest, AnyScreenSizeLaysOutAPageOfAtLeastAPixelAndAFiniteBar)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct
    {
        float width, height;
    } sizes[] = {{1, 1}, {0, 0}, {-20, -5}, {nan, 320}, {480, nan}, {inf, inf}, {480, 320}};
    for (const auto& size : sizes)
    {
        const std::string name = std::to_string(size.width) + " x " + std::to_string(size.height);
        for (const bool controls : {true, false})
        {
            const WebViewController::Layout layout = WebViewController::LayoutFor(size.width, size.height, controls);
            EXPECT_TRUE(Finite(layout.page) && Finite(layout.bar) && Finite(layout.indicator)) << name;
            EXPECT_GE(layout.page.width, 1) << name;
            EXPECT_GE(layout.page.height, 1) << name;
            for (const MovieRect& control : layout.controls)
                EXPECT_TRUE(Finite(control)) << name;
        }
    }
    ShowWebPage("http://127.0.0.1:9/page", true);
    ASSERT_NE(nullptr, PresentedWebViewController());
    for (const auto& size : sizes)
        ResizePresentedWebView(size.width, size.height);
    ASSERT_EQ(1u, gPages.size());
    for (const WebPageOptions& options : gPages.front()->sizes)
    {
        EXPECT_GE(options.width, 1);
        EXPECT_GE(options.height, 1);
        EXPECT_TRUE(std::isfinite(options.zoom) && options.zoom > 0) << options.zoom;
    }
    const MovieRect close = PresentedWebViewController()->CurrentLayout().controls[WebViewController::kClose];
    EXPECT_GE(close.x, 0);
    EXPECT_LE(close.x + close.width, 480);
}
}  // namespace
