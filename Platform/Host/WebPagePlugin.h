// The web-page plug-in: the one operation the game's screens call to show
// a web page (its address, and whether the view's controls show), and the
// two seams below it that keep the web engine out of every program that
// shows no page.
//
// - The presenter is the in-app view that shows the page over the game
//   (the shell's WebViewController installs itself). Without one the call
//   opens nothing and says so once: a page never leaves the game for the
//   system's browser.
// - The page engine draws a page off screen and takes its input; the view
//   makes one per showing through the installed factory (the player
//   installs the web engine's). IWebPage's calls come from the main thread
//   and never wait on the engine: commands are queued to it, its state and
//   its newest frame are read as they last were.
//
// Only http and https addresses are shown (IsOpenableURL): the address
// comes from a server's reply or from a setting.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef void WebPagePresenter(const std::string& url, bool showControls);

// Shows the page, or refuses the address with a warning (not logging it).
void ShowWebPage(const std::string& url, bool showControls);
// Null: none (the address is refused with a warning).
void SetWebPagePresenter(WebPagePresenter* presenter);

// What a page is doing, as last reported by its engine.
struct WebPageState
{
    bool loading = false;
    // From 0 to 1 while loading.
    double progress = 0.0;
    bool canGoBack = false;
    bool canGoForward = false;
    // The address shown (the failing one while the error page shows).
    std::string uri;
    // True while the error page shows in place of a page.
    bool showsError = false;
    // The engine's web process ended or was ended; the next load starts
    // another.
    int webProcessEnds = 0;
};

// One picture of the page: RGBA, rows top first.
struct WebPageFrame
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // Counts the frames the engine has handed over; 0: none yet.
    uint64_t serial = 0;
};

class IWebPage
{
public:
    virtual ~IWebPage() = default;
    virtual void Load(const std::string& url) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Reload() = 0;
    // The page's new size in pixels and its pixels per CSS pixel (see
    // WebPageOptions): it is laid out again for it.
    virtual void Resize(int width, int height, double zoom) = 0;
    // A finger on the page: phase 0 down, 1 moved, 2 up; in the page's pixels.
    virtual void Touch(int phase, int x, int y) = 0;
    // The host's key names ("left", "right", "up", "down", "return",
    // "escape", "backspace") and typed text.
    virtual void Key(const std::string& name, bool down) = 0;
    virtual void Text(const std::string& utf8) = 0;
    virtual WebPageState State() = 0;
    // Moves the newest frame into frame when it is newer than the one
    // frame holds (by serial); false when there is none newer.
    virtual bool TakeFrame(WebPageFrame& frame) = 0;
};

struct WebPageOptions
{
    int width = 0, height = 0;
    // Pixels per CSS pixel: pages are laid out for a device of the size
    // divided by this.
    double zoom = 1.0;
    // A load that makes no progress this long, or a page that does not
    // answer this long, shows the error page.
    double hangSeconds = 15.0;
};

typedef std::unique_ptr<IWebPage> WebPageFactory(const WebPageOptions& options);
// Null: no engine (a page cannot be shown).
void SetWebPageFactory(WebPageFactory* factory);
std::unique_ptr<IWebPage> CreateWebPage(const WebPageOptions& options);
bool HasWebPageEngine();

// The page shown when a load fails, the description in place of %@ (with
// the characters that mark up HTML written as entities).
std::string WebPageErrorHTML(const std::string& description);
