// The page engine over the system's web engine: the game server's
// questions page drawn with its band and heading, a tap on its link
// loading the rules page and back returning, the red error page for an
// address nothing answers, for a load that stalls, for a web process
// that is killed mid-page and for one that stops answering, a page that
// paints a frame every time it may, the web process ending with its page
// (also a page ended mid-load or mid-kill), and sizes and zooms of no
// size.
// Every wait is bounded by the wall clock; the pages come from loopback.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>

#include "PlatformDependent/CommonWebPlugin/WPEWebPage.h"
#include "Tests/Support/LoopbackHTTPServer.h"
#include "Tools/GameServer/WebPages.h"

namespace
{
constexpr int kWidth = 568, kHeight = 288;

struct Rgb
{
    int r, g, b;
};

Rgb Hex(const char* colour)
{
    const unsigned value = unsigned(std::stoul(colour + 1, nullptr, 16));
    return {int(value >> 16), int((value >> 8) & 0xFF), int(value & 0xFF)};
}

bool Near(const Rgb& a, const Rgb& b, int tolerance = 8)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class WebPageTest : public ::testing::Test
{
protected:
    WebPageTest()
        : m_Server([this](const LoopbackRequest& request, const LoopbackHTTPServer::Writer& write) {
              Serve(request, write);
          })
    {
    }

    void Serve(const LoopbackRequest& request, const LoopbackHTTPServer::Writer& write)
    {
        if (request.target.rfind("/stall", 0) == 0)
        {
            // Answers with the head of a page and nothing more for longer
            // than any test waits (the connection held open).
            write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n\r\n<html><body>");
            for (int i = 0; i < 1200 && !m_StopStalling; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return;
        }
        if (request.target == "/flood")
        {
            // Paints a new colour every frame, for ever.
            const std::string body =
                "<html><body style='margin:0'><div id='d' style='width:100%;height:100vh'></div><script>"
                "let n = 0; function f() { n = (n + 1) % 256; "
                "document.getElementById('d').style.background = 'rgb(' + n + ',0,' + (255 - n) + ')'; "
                "requestAnimationFrame(f); } requestAnimationFrame(f);</script></body></html>";
            write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
            return;
        }
        if (request.target.rfind("/redirect?to=", 0) == 0)
        {
            // A redirect to whatever address the query names.
            write("HTTP/1.1 302 Found\r\nLocation: " + request.target.substr(13) +
                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            return;
        }
        const size_t question = request.target.find('?');
        gameserver::WebPageReply reply;
        const std::string path = request.target.substr(0, question);
        const std::string query = question == std::string::npos ? "" : request.target.substr(question + 1);
        if (!gameserver::AnswerWebPage(path, query, reply))
            reply = {404, "<html>none</html>"};
        write("HTTP/1.1 " + std::to_string(reply.status) + " OK\r\nContent-Type: text/html; charset=utf-8\r\n" +
              "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
    }

    void TearDown() override { m_StopStalling = true; }

    std::unique_ptr<IWebPage> MakePage(double hangSeconds = 15)
    {
        WebPageOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.zoom = 1;
        options.hangSeconds = hangSeconds;
        // A new page counts its frames from 1: a frame kept from the page
        // before would stand for the new page's frame of its serial.
        m_Frame = WebPageFrame();
        return CreateWPEWebPage(options);
    }

    // Waits (at most the time given) until the page's newest frame passes
    // the test; the frame is left in m_Frame.
    bool WaitForFrame(IWebPage& page, const std::function<bool()>& test, double seconds = 30)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            page.TakeFrame(m_Frame);
            if (!m_Frame.rgba.empty() && !page.State().loading && test())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    std::string Describe(IWebPage& page) const
    {
        const WebPageState state = page.State();
        return "the page at '" + state.uri + "'" + (state.loading ? ", loading" : "") +
               (state.showsError ? ", showing the error page" : "") + ", " + std::to_string(RedPixels()) +
               " red pixels in frame " + std::to_string(m_Frame.serial) + " of " + std::to_string(m_Frame.width) +
               " x " + std::to_string(m_Frame.height) + ", " + std::to_string(WhitePixels()) + " white, " +
               std::to_string(state.webProcessEnds) + " web process ends";
    }

    Rgb At(int x, int y) const
    {
        const uint8_t* p = &m_Frame.rgba[(size_t(y) * size_t(m_Frame.width) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    // Pixels of the box that pass the test.
    int Count(int left, int top, int right, int bottom, const std::function<bool(const Rgb&)>& test) const
    {
        int count = 0;
        for (int y = top; y < std::min(bottom, m_Frame.height); ++y)
            for (int x = left; x < std::min(right, m_Frame.width); ++x)
                count += test(At(x, y)) ? 1 : 0;
        return count;
    }

    bool ShowsBand(const char* mod) const
    {
        const Rgb band = Hex(gameserver::WebPageBandColour(mod));
        return Count(0, 0, kWidth, 40, [&](const Rgb& c) { return Near(c, band); }) > kWidth * 36;
    }
    // The heading's dark navy letters below the band.
    int HeadingPixels() const
    {
        return Count(16, 44, 300, 90, [](const Rgb& c) { return c.r < 90 && c.g < 110 && c.b < 150; });
    }
    int WhitePixels() const
    {
        return Count(0, 0, kWidth, kHeight, [](const Rgb& c) { return c.r > 245 && c.g > 245 && c.b > 245; });
    }
    int RedPixels() const
    {
        return Count(0, 0, kWidth, kHeight, [](const Rgb& c) { return c.r > 200 && c.g < 60 && c.b < 60; });
    }

    std::atomic<bool> m_StopStalling{false};
    LoopbackHTTPServer m_Server;
    WebPageFrame m_Frame;
};

TEST_F(WebPageTest, TheQuestionsPageShowsItsBandAndHeadingAndItsLinkLeadsToTheRulesAndBack)
{
    std::unique_ptr<IWebPage> page = MakePage();
    page->Load(m_Server.URL("/pages/1/?mod=faq"));
    ASSERT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("faq") && HeadingPixels() > 100; }))
        << "the questions page never showed its blue band and heading";
    EXPECT_FALSE(page->State().canGoBack);
    EXPECT_EQ(0, RedPixels());

    // The link to the rules is the gold block below the answers: find it.
    int linkY = -1;
    for (int y = kHeight - 1; y >= 0 && linkY < 0; --y)
        if (Near(At(40, y), Hex("#F5C242")))
            linkY = y;
    ASSERT_GE(linkY, 0) << "no link block on the page";
    page->Touch(0, 40, linkY);
    page->Touch(2, 40, linkY);
    ASSERT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("rule"); })) << "the tap did not load the rules page";
    EXPECT_NE(std::string::npos, page->State().uri.find("mod=rule"));
    EXPECT_TRUE(page->State().canGoBack);

    page->GoBack();
    ASSERT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("faq"); })) << "back did not return to the questions";
    EXPECT_TRUE(page->State().canGoForward);
    page->GoForward();
    ASSERT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("rule"); })) << "forward did not return to the rules";
}

TEST_F(WebPageTest, EachLanguageHasItsPage)
{
    std::unique_ptr<IWebPage> page = MakePage();
    for (const char* language : {"2", "3", "4", "5"})
    {
        page->Load(m_Server.URL(std::string("/pages/") + language + "/?mod=news"));
        EXPECT_TRUE(WaitForFrame(*page, [&] {
            return ShowsBand("news") && HeadingPixels() > 100 && page->State().uri.find(language) != std::string::npos;
        })) << "language " << language;
    }
}

// A loopback port nothing listens on (one the system gave and took back).
int ClosedPort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// An address that fails, each way a load can fail before any page comes:
// the error page's red text, standing for that address; a page that loads
// after it is no error any more. Port 1 is one the engine refuses to dial
// at all (it never tries the connection).
TEST_F(WebPageTest, AnAddressThatFailsShowsTheRedErrorText)
{
    struct Case
    {
        const char* what;
        std::string hostAndPort;
    };
    const Case cases[] = {
        {"a port nothing listens on", "127.0.0.1:" + std::to_string(ClosedPort())},
        {"a port the engine refuses", "127.0.0.1:1"},
    };
    std::unique_ptr<IWebPage> page = MakePage();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        page->Load("http://" + c.hostAndPort + "/pages/1/?mod=faq");
        ASSERT_TRUE(WaitForFrame(*page, [&] { return page->State().showsError && RedPixels() > 500; }))
            << "no red error text; " << Describe(*page);
        EXPECT_NE(std::string::npos, page->State().uri.find(c.hostAndPort + "/")) << Describe(*page);
        page->Load(m_Server.URL("/pages/1/?mod=faq"));
        ASSERT_TRUE(WaitForFrame(*page, [&] { return !page->State().showsError && ShowsBand("faq"); }));
        EXPECT_EQ(0, RedPixels());
    }
}

// Only http and https pages are shown: an address of any other scheme or
// one that is not UTF-8 text is never handed to the engine, and a server
// that redirects to such an address fails its page. Each ends in the error
// page (standing for a blank page, or for the address that redirected),
// the engine's process lives on, and the next page shows.
TEST_F(WebPageTest, AddressesThatAreNotWebPagesEndInTheErrorPage)
{
    struct Case
    {
        const char* what;
        std::string address;
        std::string shown;  // in the address the error page stands for
    };
    const Case cases[] = {
        {"the engine's own pages", "webkit://gpu", "about:blank"},
        {"a local file", "file:///etc/hostname", "about:blank"},
        {"an empty page", "about:blank", "about:blank"},
        {"inline data", "data:text/html,<b>inline</b>", "about:blank"},
        {"a script", "javascript:void(0)", "about:blank"},
        {"no address", "", "about:blank"},
        {"no scheme", "127.0.0.1/pages/1/?mod=faq", "about:blank"},
        {"bytes that are not UTF-8", "http://\xff\xfe/\xc3", "about:blank"},
        {"a path that is not UTF-8", m_Server.URL("/pages/1/?mod=faq\xc3"), "about:blank"},
        {"a redirect to the engine's own pages", m_Server.URL("/redirect?to=webkit://gpu"), "/redirect?to=webkit:"},
        {"a redirect to a local file", m_Server.URL("/redirect?to=file:///etc/hostname"), "/redirect?to=file:"},
    };
    std::unique_ptr<IWebPage> page = MakePage();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        page->Load(c.address);
        ASSERT_TRUE(WaitForFrame(*page, [&] { return page->State().showsError && RedPixels() > 500; }))
            << "no red error text; " << Describe(*page);
        EXPECT_NE(std::string::npos, page->State().uri.find(c.shown)) << Describe(*page);
        // Reloading tries the address again, and is refused again.
        const uint64_t before = m_Frame.serial;
        page->Reload();
        ASSERT_TRUE(WaitForFrame(
            *page, [&] { return m_Frame.serial > before && page->State().showsError && RedPixels() > 500; }))
            << "no red error text after reloading; " << Describe(*page);
        EXPECT_EQ(0, page->State().webProcessEnds) << Describe(*page);
        page->Load(m_Server.URL("/pages/1/?mod=faq"));
        ASSERT_TRUE(WaitForFrame(*page, [&] { return !page->State().showsError && ShowsBand("faq"); }))
            << Describe(*page);
        EXPECT_EQ(0, RedPixels());
    }
}

TEST_F(WebPageTest, ALoadThatStallsEndsInTheErrorPage)
{
    std::unique_ptr<IWebPage> page = MakePage(2.0);
    page->Load(m_Server.URL("/stall"));
    ASSERT_TRUE(WaitForFrame(*page, [&] { return page->State().showsError && RedPixels() > 500; }, 20))
        << "a stalled load never gave up";
}

TEST_F(WebPageTest, AWebProcessKilledMidPageShowsTheErrorPageAndTheNextLoadWorks)
{
    std::unique_ptr<IWebPage> page = MakePage();
    page->Load(m_Server.URL("/pages/1/?mod=faq"));
    ASSERT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("faq"); }));
    const std::vector<int> processes = RunningWebProcesses();
    ASSERT_EQ(1u, processes.size());
    ASSERT_EQ(0, kill(processes.front(), SIGKILL));
    ASSERT_TRUE(WaitForFrame(*page, [&] { return page->State().showsError && RedPixels() > 500; }))
        << "the killed process left no error page";
    EXPECT_EQ(1, page->State().webProcessEnds);
    page->Load(m_Server.URL("/pages/1/?mod=rule"));
    EXPECT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("rule") && !page->State().showsError; }));
}

// A web process that stops answering (stopped under its page, a touch
// waiting on it) is ended after the page's hang time: the error page
// shows, and the next load works.
TEST_F(WebPageTest, AWebProcessThatStopsAnsweringEndsInTheErrorPage)
{
    std::unique_ptr<IWebPage> page = MakePage(2.0);
    page->Load(m_Server.URL("/pages/1/?mod=faq"));
    ASSERT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("faq"); }));
    const std::vector<int> processes = RunningWebProcesses();
    ASSERT_EQ(1u, processes.size());
    ASSERT_EQ(0, kill(processes.front(), SIGSTOP));
    page->Touch(0, 10, 10);
    page->Touch(2, 10, 10);
    page->Key("down", true);
    page->Key("down", false);
    const bool shown = WaitForFrame(*page, [&] { return page->State().showsError && RedPixels() > 500; }, 25);
    kill(processes.front(), SIGCONT);
    ASSERT_TRUE(shown) << "a page that stopped answering never gave up: " << Describe(*page);
    page->Load(m_Server.URL("/pages/1/?mod=rule"));
    EXPECT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("rule") && !page->State().showsError; }));
}

// A page that paints a new frame every time it may: its frames reach the
// main thread as they come, one at a time, each whole; the page ended in
// the middle of the flood leaves no process, and the next page shows.
TEST_F(WebPageTest, APageThatFloodsFramesIsTakenFrameByFrameAndEndsInTheMiddle)
{
    {
        std::unique_ptr<IWebPage> page = MakePage();
        page->Load(m_Server.URL("/flood"));
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        uint64_t taken = 0, first = 0;
        while (taken < 30 && std::chrono::steady_clock::now() < end)
        {
            if (page->TakeFrame(m_Frame))
            {
                ASSERT_EQ(m_Frame.rgba.size(), size_t(m_Frame.width) * size_t(m_Frame.height) * 4);
                first = first == 0 ? m_Frame.serial : first;
                ++taken;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(taken, 30u) << Describe(*page);
        EXPECT_GE(m_Frame.serial, first + 29);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!RunningWebProcesses().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(RunningWebProcesses().empty()) << "the flooding page's web process outlived it";
    std::unique_ptr<IWebPage> page = MakePage();
    page->Load(m_Server.URL("/pages/1/?mod=news"));
    EXPECT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("news"); })) << Describe(*page);
}

TEST_F(WebPageTest, TheWebProcessStartsWithThePageAndEndsWithIt)
{
    const auto waitFor = [](size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (RunningWebProcesses().size() != count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return RunningWebProcesses().size() == count;
    };
    ASSERT_TRUE(waitFor(0));
    {
        std::unique_ptr<IWebPage> page = MakePage();
        page->Load(m_Server.URL("/pages/1/?mod=news"));
        ASSERT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("news"); }));
        EXPECT_EQ(1u, RunningWebProcesses().size());
    }
    EXPECT_TRUE(waitFor(0)) << "the web process outlived its page";
}

// Pages ended at once (before the engine made them), while a load stalls
// and while their web process is being killed, and one resized to a pixel,
// to nothing and with zooms of no size: no web process outlives its page,
// the resized one shows its page at its size again, and the engine goes on
// showing pages.
TEST_F(WebPageTest, PagesEndedMidLoadOrMidKillLeaveNoProcessAndOddSizesAreTaken)
{
    const auto waitFor = [](size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (RunningWebProcesses().size() != count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return RunningWebProcesses().size() == count;
    };
    ASSERT_TRUE(waitFor(0));
    for (int k = 0; k < 5; ++k)
        MakePage();
    {
        std::unique_ptr<IWebPage> page = MakePage();
        page->Load(m_Server.URL("/stall"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    m_StopStalling = true;
    {
        std::unique_ptr<IWebPage> page = MakePage();
        page->Load(m_Server.URL("/pages/1/?mod=faq"));
        ASSERT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("faq"); }));
        for (int pid : RunningWebProcesses())
            kill(pid, SIGKILL);
    }
    {
        std::unique_ptr<IWebPage> page = MakePage();
        page->Load(m_Server.URL("/pages/1/?mod=faq"));
        page->Resize(1, 1, 1);
        page->Resize(0, -5, std::nan(""));
        page->Resize(3, 3, INFINITY);
        page->Resize(kWidth, kHeight, 1e300);
        page->Resize(kWidth, kHeight, 1);
        ASSERT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("faq"); })) << Describe(*page);
    }
    EXPECT_TRUE(waitFor(0)) << "a web process outlived its page";
    std::unique_ptr<IWebPage> page = MakePage();
    page->Load(m_Server.URL("/pages/1/?mod=news"));
    EXPECT_TRUE(WaitForFrame(*page, [&] { return ShowsBand("news"); })) << Describe(*page);
}

TEST(WebPageErrorPage, TheDescriptionCannotMarkUpThePage)
{
    EXPECT_EQ("<html><center><font size=+5 color='red'>An error occurred:<br>Could not connect</font></center></html>",
              WebPageErrorHTML("Could not connect"));
    EXPECT_EQ("<html><center><font size=+5 color='red'>An error occurred:<br>&lt;b&gt; &amp; &#39;x&#39;</font>"
              "</center></html>",
              WebPageErrorHTML("<b> & 'x'"));
}
}  // namespace
