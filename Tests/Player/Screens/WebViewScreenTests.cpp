// The web-page view in the player: QUESTION on the system information
// screen shows the game server's questions page over the game (its band
// and heading, the bar of controls), a tap on its link loads the rules
// page and BACK returns, "Close" gives the screen back; an address that
// fails and a web process killed under the page show the red error page
// and the game goes on; the view follows the window's new size; and the
// window shows the page as the headless player does, pixel for pixel.
//
// While the view shows, the game is paused and its behaviours do not run:
// the view's part of each run is driven from the main loop's turns, each
// step waiting (bounded by the wall clock) for the state it needs. The
// pages come from the game server's HTTP service on loopback, the engine
// is the player's own (the system's web engine).
#include "Tests/Player/Screens/GameScreenFixture.h"

#include "Classes/Vexel/GlesHelper.h"
#include "Classes/Vexel/WebViewController.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/WebPagePlugin.h"
#include "PlatformDependent/CommonWebPlugin/WPEWebPage.h"
#include "Tests/Player/WindowPixels.h"
#include "Tools/GameServer/SocialService.h"
#include "Tools/GameServer/WebPages.h"

namespace
{
double gViewClock = 0;
double ViewClock() { return gViewClock; }

// What the screen shows: red, green, blue per pixel, rows from the top.
struct Picture
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    Rgb At(int x, int y) const
    {
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return {p[0], p[1], p[2]};
    }
    int Count(const MovieRect& box, const std::function<bool(const Rgb&)>& test) const
    {
        int count = 0;
        for (int y = std::max(int(box.y), 0); y < std::min(int(box.y + box.height), height); ++y)
            for (int x = std::max(int(box.x), 0); x < std::min(int(box.x + box.width), width); ++x)
                count += test(At(x, y)) ? 1 : 0;
        return count;
    }
    bool Write(const std::string& path) const
    {
        // The writer takes RGBA rows bottom first.
        std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const uint8_t* from = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
                uint8_t* to = &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
                to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 255;
            }
        return WriteRGBAImageAsPNGFile(path, rgba.data(), width, height);
    }
};

// In a window, what the X display shows of it; headless, the frame the
// shell last showed.
bool ReadScreen(bool window, Picture& picture)
{
    if (window)
    {
        WindowPixels pixels;
        if (!ReadWindowPixels(SDL_GL_GetCurrentWindow(), pixels))
            return false;
        picture.width = pixels.width;
        picture.height = pixels.height;
        picture.rgb = std::move(pixels.rgb);
        return true;
    }
    std::vector<uint8_t> rgba;
    if (!GetLastFrame(rgba, picture.width, picture.height))
        return false;
    picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
        {
            const uint8_t* from = &rgba[(size_t(picture.height - 1 - y) * size_t(picture.width) + size_t(x)) * 4];
            uint8_t* to = &picture.rgb[(size_t(y) * size_t(picture.width) + size_t(x)) * 3];
            to[0] = from[0], to[1] = from[1], to[2] = from[2];
        }
    return true;
}

Rgb Hex(const char* colour)
{
    const unsigned value = unsigned(std::stoul(colour + 1, nullptr, 16));
    return {int(value >> 16), int((value >> 8) & 0xFF), int(value & 0xFF)};
}

bool Near(const Rgb& a, const Rgb& b, int tolerance = 10)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

bool Red(const Rgb& c) { return c.r > 200 && c.g < 60 && c.b < 60; }

// Steps run on the main loop's turns, in order: each waits until it is
// ready, then acts; one that waits longer than its time ends the run with
// a failure naming it. The last one done ends the run.
class TurnSteps
{
public:
    void Then(std::string what, std::function<bool()> ready, std::function<void()> act = nullptr)
    {
        m_Steps.push_back({std::move(what), std::move(ready), std::move(act)});
    }
    // A finger down on the point and lifted once a frame has been shown
    // with it down (a frame that saw both would not see a tap), at the
    // window's points (the screen's pixels at its scale of 1).
    void Tap(const std::string& what, std::function<Vector2f()> where)
    {
        auto point = std::make_shared<Vector2f>();
        auto pressed = std::make_shared<int>();
        Then("press " + what, [] { return true; }, [point, pressed, where] {
            *point = where();
            *pressed = GetScriptFrame();
            HostInput::PointerPress(0, *point);
        });
        Then("lift " + what, [pressed] { return GetScriptFrame() > *pressed + 1; },
             [point] { HostInput::PointerRelease(0, *point); });
    }
    void Start()
    {
        m_Since = std::chrono::steady_clock::now();
        PerformOnNextTurn([this] { Turn(); });
    }
    // What a step that waits too long is told with.
    void DescribeWith(std::function<std::string()> describe) { m_Describe = std::move(describe); }
    bool Finished() const { return m_Next == m_Steps.size(); }
    std::string Waiting() const { return Finished() ? "nothing" : m_Steps[m_Next].what; }

private:
    struct Step
    {
        std::string what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void Turn()
    {
        if (Finished())
        {
            RequestApplicationExit(0);
            return;
        }
        Step& step = m_Steps[m_Next];
        if (step.ready())
        {
            if (step.act)
                step.act();
            ++m_Next;
            m_Since = std::chrono::steady_clock::now();
        }
        else if (std::chrono::steady_clock::now() - m_Since > std::chrono::seconds(40))
        {
            ADD_FAILURE() << "waited forty seconds for: " << step.what << (m_Describe ? "; " + m_Describe() : "");
            RequestApplicationExit(0);
            return;
        }
        PerformOnNextTurn([this] { Turn(); });
    }
    std::vector<Step> m_Steps;
    std::function<std::string()> m_Describe;
    size_t m_Next = 0;
    std::chrono::steady_clock::time_point m_Since;
};

class WebViewTest : public GameScreenTest
{
protected:
    void SetUp() override
    {
        GameScreenTest::SetUp();
        m_ScreenWidth = 1136;
        m_ScreenHeight = 640;
    }

    // The system information screen's buttons: the column at the screen's
    // right edge, 90 x 54 from x 866 of the 960 point wide layout.
    static Vector2f SysInfoButton(int top)
    {
        return Vector2f(float(VexelEngine::Screen::width() - 960 + 911), float(top + 27));
    }
    static Vector2f QuestionButton() { return SysInfoButton(145); }
    static Vector2f BackButton() { return SysInfoButton(13); }

    static WebViewController* View() { return PresentedWebViewController(); }
    static MovieRect PageArea() { return View()->CurrentLayout().page; }
    static Vector2f Centre(const MovieRect& r) { return Vector2f(r.x + r.width / 2, r.y + r.height / 2); }
    static Vector2f Control(int control)
    {
        return Centre(View()->CurrentLayout().controls[control]);
    }

    // Whether the screen shows the page of that mod, loaded: its band
    // across the page's top (80 pixels: the page is drawn at two pixels a
    // CSS pixel) and its heading's navy letters below it.
    bool ShowsPage(const char* mod)
    {
        if (View() == nullptr || View()->State().loading || View()->State().showsError || !ReadScreen(!m_BatchMode, m_Shown))
            return false;
        const MovieRect page = PageArea();
        const Rgb band = Hex(gameserver::WebPageBandColour(mod));
        const int banded = m_Shown.Count({0, 0, page.width, 76}, [&](const Rgb& c) { return Near(c, band); });
        const int heading = m_Shown.Count({32, 100, 600, 76}, [](const Rgb& c) { return c.r < 90 && c.g < 110 && c.b < 150; });
        return banded > int(page.width) * 76 * 95 / 100 && heading > 400;
    }
    std::string Describe()
    {
        if (View() == nullptr)
            return "no view";
        const WebPageState state = View()->State();
        std::string said = "the view at '" + state.uri + "'" + (state.loading ? ", loading" : "") +
                           (state.showsError ? ", showing the error page" : "");
        if (ReadScreen(!m_BatchMode, m_Shown))
        {
            const Rgb top = m_Shown.At(10, 10), text = m_Shown.At(40, 130);
            said += ", the screen " + std::to_string(m_Shown.width) + " x " + std::to_string(m_Shown.height) +
                    ", at (10, 10) " + std::to_string(top.r) + " " + std::to_string(top.g) + " " + std::to_string(top.b) +
                    ", at (40, 130) " + std::to_string(text.r) + " " + std::to_string(text.g) + " " +
                    std::to_string(text.b);
        }
        else
            said += ", no screen to read";
        return said;
    }

    // The page's ink (its navy letters, its gold link; not the grey of
    // the scroll indicator) in its right margin's strip on a screen that
    // wide: below the band, in the last 28 pixels (the text keeps 32 from
    // the edge).
    int RightMarginInk(int width) const
    {
        return m_Shown.Count({float(width - 28), 80, 28, PageArea().height - 80}, [](const Rgb& c) {
            return (c.r < 120 && c.b > c.r + 20) || (c.r > 200 && c.g > 150 && c.b < 120);
        });
    }
    bool ShowsErrorPage()
    {
        return View() != nullptr && View()->State().showsError && ReadScreen(!m_BatchMode, m_Shown) &&
               m_Shown.Count(PageArea(), Red) > 2000;
    }

    // The questions page's link to the rules: its gold block, found below
    // the answers on the screen shown.
    Vector2f RulesLink() const
    {
        const Rgb gold = Hex("#F5C242");
        for (int y = int(PageArea().height) - 1; y >= 0; --y)
            if (Near(m_Shown.At(80, y), gold))
                return Vector2f(80, float(y - 4));
        ADD_FAILURE() << "no link block on the questions page";
        return Vector2f(80, 80);
    }

    // The view's bar below the page: each control drawn (its picture, not
    // the bar's navy, over most of its box), "Close" in the game's red and
    // RELOAD in its teal.
    void ExpectControls(const char* shot)
    {
        SCOPED_TRACE(shot);
        const WebViewController::Layout& layout = View()->CurrentLayout();
        const Rgb navy = {0x1B, 0x2F, 0x57};
        EXPECT_GT(m_Shown.Count(layout.bar, [&](const Rgb& c) { return Near(c, navy, 4); }), int(layout.bar.width) * 20)
            << "no navy bar below the page";
        for (int c = 0; c < WebViewController::kControlCount; ++c)
        {
            const MovieRect& box = layout.controls[c];
            EXPECT_GT(m_Shown.Count(box, [&](const Rgb& p) { return !Near(p, navy, 4); }), int(box.width * box.height) / 2)
                << "control " << c << " is not drawn";
        }
        const MovieRect& close = layout.controls[WebViewController::kClose];
        EXPECT_GT(m_Shown.Count(close, [](const Rgb& c) { return c.r > c.g + 80 && c.r > c.b + 80; }),
                  int(close.width * close.height) / 4)
            << "no red Close";
        const MovieRect& reload = layout.controls[WebViewController::kReload];
        EXPECT_GT(m_Shown.Count(reload, [](const Rgb& c) { return c.g > c.r + 60 && c.b > c.r + 40; }),
                  int(reload.width * reload.height) / 4)
            << "no teal RELOAD";
    }
    void Keep(const char* shot)
    {
        const std::string name = std::string("screen-webview-") + shot + ".png";
        EXPECT_TRUE(m_Shown.Write(name)) << name;
    }

    // The player on the system information screen, its pages served by the
    // game server's HTTP service at the address a log-in would give (or at
    // infoLink when given), the steps run once the screen takes touches.
    // The screen's BACK ends every road: the stable must follow.
    void OnTheSystemScreen(TurnSteps& steps, const std::string& infoLink = "")
    {
        gameserver::SocialService pages;
        std::string error;
        ASSERT_TRUE(pages.Start("127.0.0.1", 0, error)) << error;
        InstallWPEWebPages();
        SetTimeSinceStartupFunction(&ViewClock);
        const std::string link =
            infoLink.empty() ? "http://127.0.0.1:" + std::to_string(pages.Port()) + "/pages/1/" : infoLink;
        int stable = 0;
        steps.DescribeWith([this] { return Describe(); });
        steps.Then("the stable after the screen's BACK", [&] { return stable > 0; });
        gScenario = [&](int frame) {
            gViewClock = frame / 30.0;
            if (frame == 1)
            {
                PubF::gInfoLink = vx::String(link);
                PubF::gStopIOSZera = 0;
                Load("SysInfo");
            }
            // No game server here: the screen's request for the events
            // ends as a reply would.
            DataProcF::gShowConnectBar = false;
            // The screen takes touches half a second after it starts.
            if (frame == 45)
                steps.Start();
            if (stable == 0 && frame > 45 && VexelEngine::GameObject::Find(vx::String("HorseInfoF")))
                stable = frame;
        };
        ASSERT_NO_FATAL_FAILURE(Run(4000, "", "webview-last"));
        EXPECT_TRUE(steps.Finished()) << "the run ended waiting for: " << steps.Waiting();
        pages.Stop();
    }

    // After "Close": the game runs again on the screen, whose BACK answers.
    void CloseAndLeave(TurnSteps& steps)
    {
        steps.Tap("Close", [] { return Control(WebViewController::kClose); });
        steps.Then("the view gone", [] { return View() == nullptr; });
        steps.Then("the screen again",
                   [this] { return ReadScreen(!m_BatchMode, m_Shown) && m_Shown.Count({20, 12, 820, 548}, Navy) > 100000; });
        steps.Tap("the screen's BACK", [] { return BackButton(); });
    }

    Picture m_Shown;
};

// The road through the view: QUESTION, the questions page with its band,
// heading and controls; its link to the rules; BACK to the questions;
// "Close", and the system screen's BACK answers again.
TEST_F(WebViewTest, WindowQuestionShowsThePageInTheViewItsLinkLoadsTheRulesAndBackAndCloseReturn)
{
    InChild([&] {
        m_BatchMode = false;
        TurnSteps steps;
        Vector2f link;
        steps.Tap("QUESTION", [] { return QuestionButton(); });
        steps.Then("the questions page", [this] { return ShowsPage("faq"); }, [&] {
            EXPECT_NE(std::string::npos, View()->State().uri.find("mod=faq"));
            EXPECT_FALSE(View()->State().canGoBack);
            ExpectControls("questions");
            Keep("questions");
            link = RulesLink();
        });
        steps.Tap("the rules link", [&] { return link; });
        steps.Then("the rules page", [this] { return ShowsPage("rule"); }, [this] {
            EXPECT_NE(std::string::npos, View()->State().uri.find("mod=rule"));
            EXPECT_TRUE(View()->State().canGoBack);
            Keep("rules");
        });
        steps.Tap("BACK", [] { return Control(WebViewController::kBack); });
        steps.Then("the questions page again", [this] { return ShowsPage("faq"); },
                   [this] { EXPECT_TRUE(View()->State().canGoForward); });
        CloseAndLeave(steps);
        ASSERT_NO_FATAL_FAILURE(OnTheSystemScreen(steps));
        EXPECT_EQ(m_Host, "window");
    });
}

// A page address nothing answers: the red error text in the view, and the
// game goes on after "Close".
TEST_F(WebViewTest, WindowAnAddressThatFailsShowsTheRedErrorText)
{
    InChild([&] {
        m_BatchMode = false;
        // A loopback port the system gave and took back: nothing listens.
        gameserver::SocialService closed;
        std::string error;
        ASSERT_TRUE(closed.Start("127.0.0.1", 0, error)) << error;
        const int port = closed.Port();
        closed.Stop();
        TurnSteps steps;
        steps.Tap("QUESTION", [] { return QuestionButton(); });
        steps.Then("the error page", [this] { return ShowsErrorPage(); }, [this] {
            ExpectControls("error");
            Keep("error");
        });
        CloseAndLeave(steps);
        ASSERT_NO_FATAL_FAILURE(OnTheSystemScreen(steps, "http://127.0.0.1:" + std::to_string(port) + "/pages/1/"));
    });
}

// The web process killed while its page shows: the error page in the
// view, and the game goes on after "Close".
TEST_F(WebViewTest, WindowAWebProcessKilledUnderThePageShowsTheErrorPageAndTheGameGoesOn)
{
    InChild([&] {
        m_BatchMode = false;
        TurnSteps steps;
        steps.Tap("QUESTION", [] { return QuestionButton(); });
        steps.Then("the questions page", [this] { return ShowsPage("faq"); }, [] {
            const std::vector<int> processes = RunningWebProcesses();
            ASSERT_EQ(1u, processes.size());
            ASSERT_EQ(0, kill(processes.front(), SIGKILL));
        });
        steps.Then("the error page", [this] { return ShowsErrorPage(); }, [this] {
            EXPECT_EQ(1, View()->State().webProcessEnds);
            Keep("killed");
        });
        CloseAndLeave(steps);
        ASSERT_NO_FATAL_FAILURE(OnTheSystemScreen(steps));
    });
}

// The window made narrower while the view shows: the page and its bar are
// laid out for the new width. The page's text keeps its right margin
// inside the window (a page left at the old width runs on under the
// window's edge), and "Close" is drawn, and taken, inside it.
TEST_F(WebViewTest, WindowTheViewFollowsTheWindowsNewSize)
{
    InChild([&] {
        m_BatchMode = false;
        TurnSteps steps;
        steps.Tap("QUESTION", [] { return QuestionButton(); });
        steps.Then("the questions page", [this] { return ShowsPage("faq"); }, [this] {
            EXPECT_EQ(RightMarginInk(1136), 0) << "the page runs into its margin at the first width";
            // What the page at this width would leave in the narrower
            // window's margin (its link block, its longer lines).
            EXPECT_GT(RightMarginInk(1000), 1000);
            SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 1000, 640);
        });
        steps.Then("the questions page laid out at the new width", [this] {
            return ShowsPage("faq") && m_Shown.width == 1000 && RightMarginInk(1000) == 0;
        }, [this] {
            ExpectControls("resized");
            const MovieRect close = View()->CurrentLayout().controls[WebViewController::kClose];
            EXPECT_LE(close.x + close.width, 1000.0f);
            Keep("resized");
        });
        CloseAndLeave(steps);
        ASSERT_NO_FATAL_FAILURE(OnTheSystemScreen(steps));
    });
}

// The questions page headless and in the window: the same pixels over the
// page's area.
TEST_F(WebViewTest, WindowThePageShowsAsTheHeadlessPlayerShowsIt)
{
    const std::string headless = m_Files.Path() + "/headless.png", window = m_Files.Path() + "/window.png";
    for (const bool inWindow : {false, true})
        InChild([&] {
            m_BatchMode = !inWindow;
            TurnSteps steps;
            steps.Tap("QUESTION", [] { return QuestionButton(); });
            steps.Then("the questions page", [this] { return ShowsPage("faq"); }, [&] {
                // The page's area only: the rest of the run may differ.
                Picture page;
                page.width = int(PageArea().width);
                page.height = int(PageArea().height);
                for (int y = 0; y < page.height; ++y)
                    for (int x = 0; x < page.width; ++x)
                    {
                        const Rgb c = m_Shown.At(x, y);
                        page.rgb.insert(page.rgb.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
                    }
                EXPECT_TRUE(page.Write(inWindow ? window : headless));
            });
            CloseAndLeave(steps);
            ASSERT_NO_FATAL_FAILURE(OnTheSystemScreen(steps));
            EXPECT_EQ(m_Host, inWindow ? "window" : "headless");
        });
    std::vector<uint8_t> a, b;
    int aw = 0, ah = 0, bw = 0, bh = 0;
    ASSERT_TRUE(ReadPNGFileAsRGBA(headless, a, aw, ah));
    ASSERT_TRUE(ReadPNGFileAsRGBA(window, b, bw, bh));
    ASSERT_EQ(aw, bw);
    ASSERT_EQ(ah, bh);
    ASSERT_GT(aw * ah, 0);
    long differing = 0, sum = 0;
    for (size_t i = 0; i < a.size(); i += 4)
    {
        const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        sum += d;
        differing += d > 12 ? 1 : 0;
    }
    const long pixels = long(aw) * long(ah);
    EXPECT_LT(differing, pixels / 1000) << differing << " of " << pixels << " pixels differ";
    EXPECT_LT(double(sum) / double(pixels), 0.5);
}
}  // namespace
