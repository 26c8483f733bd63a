// The desktop window host (see SDLHost.h).
#include "Platform/Host/SDLHost.h"

#include <SDL2/SDL.h>
#include <GLES3/gl3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/GameArea.h"
#include "Platform/Host/HostGL.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/MotionSensors.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/WindowSurfaceCopy.h"
#include "Platform/Host/X11DisplayWatch.h"

const char* const kHostWindowDidResize = "HostWindowDidResize";

namespace
{
const double kSDLHostRefreshSeconds = 1.0 / 60.0;
SDL_Window* gWindow = nullptr;

// Ctrl-C, SIGTERM and a lost terminal (SIGHUP) ask the window to close, as
// its close button does, so the run ends through the application's
// termination with its screenshot and closing line. The handler only notes
// the signal; the event loop, which wakes at least once a refresh, acts on
// it. It is reset after the first signal, so a second one ends a run that
// does not close.
volatile std::sig_atomic_t gCloseSignal = 0;
const int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kCloseSignalCount = int(sizeof kCloseSignals / sizeof kCloseSignals[0]);
struct sigaction gPreviousActions[kCloseSignalCount];

void NoteCloseSignal(int signal) { gCloseSignal = signal; }

// What the closing line says of a run a signal ended.
const char* CloseSignalReason(int signal)
{
    switch (signal)
    {
    case SIGINT:
        return "SIGINT (Ctrl-C) ended it";
    case SIGTERM:
        return "SIGTERM ended it";
    case SIGHUP:
        return "SIGHUP (its terminal went away) ended it";
    default:
        return "a signal ended it";
    }
}

void CatchCloseSignals()
{
    gCloseSignal = 0;
    struct sigaction action = {};
    action.sa_handler = &NoteCloseSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kCloseSignalCount; ++i)
        sigaction(kCloseSignals[i], &action, &gPreviousActions[i]);
}

void ReleaseCloseSignals()
{
    for (int i = 0; i < kCloseSignalCount; ++i)
        sigaction(kCloseSignals[i], &gPreviousActions[i], nullptr);
    gCloseSignal = 0;
}

// The display's going away ends the process through the handler: the
// window system's library cannot go on without its connection. The
// connection is also checked each refresh and before each present, which
// on a dead connection spins in the driver.
SDLHost::DisplayLostHandler gDisplayLostHandler = nullptr;

std::atomic<bool> gDisplayLostOnce{false};

[[noreturn]] void DisplayLost(const char* reason)
{
    // The main thread and the watch's thread may both find it: one ends
    // the run, the other waits for the end.
    if (gDisplayLostOnce.exchange(true))
        for (;;)
            pause();
    if (SDLHost::DisplayLostHandler handler = gDisplayLostHandler)
        handler(reason);
    std::fprintf(stderr, "vexel-player: %s\n", reason);
    std::fflush(stderr);
    _exit(1);
}

[[noreturn]] void DisplayConnectionBroke() { DisplayLost("the connection to the X display broke"); }

void EndIfTheDisplayWentAway()
{
    if (X11DisplayHungUp())
        DisplayLost("the X display went away");
}

class WindowContext final : public HostGLContext
{
public:
    WindowContext(int api, SDL_GLContext context) : HostGLContext(api), m_Context(context) {}
    ~WindowContext() override { SDL_GL_DeleteContext(m_Context); }
    SDL_GLContext Handle() const { return m_Context; }

private:
    SDL_GLContext m_Context;
};

class WindowGL final : public HostGLBackend
{
public:
    explicit WindowGL(SDL_Window* window) : m_Window(window) {}

    std::unique_ptr<HostGLContext> CreateContext(int api, HostGLContext* shareWith) override
    {
        HostGLContext* previous = m_Current;
        if (shareWith != nullptr)
            MakeCurrent(shareWith);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, api);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, shareWith != nullptr ? 1 : 0);
        SDL_GLContext context = SDL_GL_CreateContext(m_Window);
        // Making a context makes it current: put back what was.
        MakeCurrent(previous);
        if (context == nullptr)
            return nullptr;
        return std::make_unique<WindowContext>(api, context);
    }

    bool MakeCurrent(HostGLContext* context) override
    {
        SDL_GLContext handle = context != nullptr ? static_cast<WindowContext*>(context)->Handle() : nullptr;
        if (SDL_GL_MakeCurrent(m_Window, handle) != 0)
            return false;
        m_Current = context;
        return true;
    }

    HostGLContext* CurrentContext() const override { return m_Current; }

    void* GetProcAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }

    void PresentToScreen(unsigned framebuffer, int width, int height) override
    {
        EndIfTheDisplayWentAway();
        // A window destroyed under the run shows nothing more; the run
        // closes at the next refresh.
        if (X11WindowDestroyed())
            return;
        int drawableWidth = 0, drawableHeight = 0, windowWidth = 0, windowHeight = 0;
        SDL_GL_GetDrawableSize(m_Window, &drawableWidth, &drawableHeight);
        SDL_GetWindowSize(m_Window, &windowWidth, &windowHeight);
        // The game's area in drawable pixels (OpenGL's rows run up).
        const GameArea area = GameAreaInWindow(windowWidth, windowHeight);
        const double xScale = windowWidth > 0 ? double(drawableWidth) / windowWidth : 1.0;
        const double yScale = windowHeight > 0 ? double(drawableHeight) / windowHeight : 1.0;
        const int left = int(std::lround(area.x * xScale));
        const int right = int(std::lround((area.x + area.width) * xScale));
        const int top = drawableHeight - int(std::lround(area.y * yScale));
        const int bottom = drawableHeight - int(std::lround((area.y + area.height) * yScale));
        if (drawableWidth == windowWidth && drawableHeight == windowHeight &&
            PresentThroughWindowSurface(framebuffer, width, height, windowWidth, windowHeight, area))
        {
            ++m_Presented;
            return;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (left > 0 || bottom > 0 || right < drawableWidth || top < drawableHeight)
            ClearToBlack();
        // A copy of the same size takes every pixel as it is; only a scaled
        // one is filtered.
        const bool scaled = right - left != width || top - bottom != height;
        glBlitFramebuffer(0, 0, width, height, left, bottom, right, top, GL_COLOR_BUFFER_BIT,
                          scaled ? GL_LINEAR : GL_NEAREST);
        CHECK_GLES_ERROR();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        SDL_GL_SwapWindow(m_Window);
        ++m_Presented;
    }

    int PresentedFrameCount() const override { return m_Presented; }

private:
    // Whether frames go to the window through its surface: when the
    // rasteriser runs on the processor, reading the frame back and handing
    // it to the window system in shared memory costs far less than the GL
    // copy into the window's own pixel order and the swap, which sends the
    // frame over the display's socket. A GPU's swap hands the frame over
    // without a trip through memory, and SDL makes window surfaces
    // itself only on X11. Decided at the first present, with the context
    // current.
    bool UsesWindowSurface()
    {
        if (m_SurfaceChoice == 0)
        {
            const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            const char* driver = SDL_GetCurrentVideoDriver();
            const bool software = renderer != nullptr && (std::strstr(renderer, "llvmpipe") != nullptr ||
                                                          std::strstr(renderer, "softpipe") != nullptr);
            m_SurfaceChoice = software && driver != nullptr && std::strcmp(driver, "x11") == 0 ? 1 : -1;
        }
        return m_SurfaceChoice > 0;
    }

    // The frame in the game's area of the window surface, the bars beside
    // it black; false (nothing shown) when the window has no surface of its
    // size in a pixel format the copy writes, or the frame cannot be read.
    // A frame of the area's size is taken as it is; one of another size (a
    // window resized since the frame was drawn) is first stretched to the
    // area by the same filtered GL copy that the window's own pixels would
    // get. The window surface's swap is never used beside the surface: its
    // size would not follow the window's.
    bool PresentThroughWindowSurface(unsigned framebuffer, int width, int height, int windowWidth, int windowHeight,
                                     const GameArea& area)
    {
        if (!UsesWindowSurface())
            return false;
        SDL_Surface* surface = SDL_GetWindowSurface(m_Window);
        SurfacePixelLayout layout;
        if (surface == nullptr || surface->w != windowWidth || surface->h != windowHeight ||
            !SurfaceLayoutOf(*surface->format, layout) || area.width <= 0 || area.height <= 0 || area.x < 0 ||
            area.y < 0 || area.x + area.width > surface->w || area.y + area.height > surface->h)
        {
            // A window without a surface keeps the GL copy for good.
            if (surface == nullptr)
                m_SurfaceChoice = -1;
            return false;
        }
        if (!ReadFrame(framebuffer, width, height, area.width, area.height))
            return false;
        const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
        // The area's own size: a stretched frame fills it whatever its size.
        const SDL_Rect bars[4] = {{0, 0, surface->w, area.y},
                                  {0, area.y + area.height, surface->w, surface->h - area.y - area.height},
                                  {0, area.y, area.x, area.height},
                                  {area.x + area.width, area.y, surface->w - area.x - area.width, area.height}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0)
                SDL_FillRect(surface, &bar, black);
        uint8_t* corner = static_cast<uint8_t*>(surface->pixels) + size_t(area.y) * size_t(surface->pitch) +
                          size_t(area.x) * 4;
        CopyFrameIntoSurfaceRows(m_Frame.data(), area.width, area.height, corner, surface->pitch, layout);
        return SDL_UpdateWindowSurface(m_Window) == 0;
    }

    // The framebuffer's colour (width x height) as width x height pixels
    // into m_Frame, stretched when the sizes differ; the framebuffer is
    // left bound.
    bool ReadFrame(unsigned framebuffer, int width, int height, int areaWidth, int areaHeight)
    {
        // Errors left by earlier calls are not this read's.
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
        {
        }
        GLint renderbuffer = 0;
        glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
        GLuint stretched = 0, stretchedColor = 0;
        if (width != areaWidth || height != areaHeight)
        {
            glGenRenderbuffers(1, &stretchedColor);
            glBindRenderbuffer(GL_RENDERBUFFER, stretchedColor);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, areaWidth, areaHeight);
            glGenFramebuffers(1, &stretched);
            glBindFramebuffer(GL_FRAMEBUFFER, stretched);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, stretchedColor);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
            glBlitFramebuffer(0, 0, width, height, 0, 0, areaWidth, areaHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, stretched != 0 ? stretched : framebuffer);
        m_Frame.resize(size_t(areaWidth) * size_t(areaHeight) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, areaWidth, areaHeight, GL_RGBA, GL_UNSIGNED_BYTE, m_Frame.data());
        const bool read = glGetError() == GL_NO_ERROR;
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        if (stretched != 0)
        {
            glDeleteFramebuffers(1, &stretched);
            glDeleteRenderbuffers(1, &stretchedColor);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
        CHECK_GLES_ERROR();
        return read;
    }

    // The bars beside the game's area, on the bound draw framebuffer; the
    // engine's clear colour, scissor and colour mask are left as they were.
    static void ClearToBlack()
    {
        GLfloat clearColor[4] = {0, 0, 0, 0};
        GLboolean colorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
        glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
        const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
        glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
        if (scissor)
            glEnable(GL_SCISSOR_TEST);
    }

    SDL_Window* m_Window;
    HostGLContext* m_Current = nullptr;
    int m_Presented = 0;
    int m_SurfaceChoice = 0;  // 1 through the window surface, -1 the GL copy, 0 not decided
    std::vector<uint8_t> m_Frame;
};

void ApplyIdleTimer(bool enabled)
{
    if (enabled)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

// The input script's close comes as the window's own close does; the
// closing line tells the two apart.
bool gScriptClosed = false;

void PushCloseEvent()
{
    if (gWindow == nullptr)
        return;
    gScriptClosed = true;
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(gWindow);
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&event);
}

// What closed the window: the person (or the window manager for them), or
// the input script.
const char* ClosedReason()
{
    const bool script = gScriptClosed;
    gScriptClosed = false;
    return script ? "its input script ended" : "the window was closed";
}

const char* KeyName(SDL_Keycode key)
{
    switch (key)
    {
        case SDLK_LEFT: return "left";
        case SDLK_RIGHT: return "right";
        case SDLK_UP: return "up";
        case SDLK_DOWN: return "down";
        case SDLK_RETURN: case SDLK_KP_ENTER: return "return";
        case SDLK_ESCAPE: return "escape";
        case SDLK_BACKSPACE: return "backspace";
        default: return nullptr;
    }
}

float Axis(SDL_GameController* controller, SDL_GameControllerAxis axis)
{
    return std::max(-1.0f, float(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f);
}

bool Button(SDL_GameController* controller, SDL_GameControllerButton button)
{
    return SDL_GameControllerGetButton(controller, button) != 0;
}
}

namespace
{
bool WindowSystemDriver(const char* driver)
{
    return driver != nullptr && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

// A display server that is starting, or resetting because its last client
// just left, refuses connections for a moment; SDL then settles for a
// driver without windows, and the game would draw where nobody sees it.
// The display gets a few tries, and a display that never answers is an
// error, so the caller can run headless and say so.
bool InitWindowSystem(std::string& error)
{
    constexpr int kAttempts = 5;
    for (int attempt = 1;; ++attempt)
    {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
        {
            error = std::string("no window can be opened: ") + SDL_GetError();
            return false;
        }
        const char* driver = SDL_GetCurrentVideoDriver();
        if (WindowSystemDriver(driver))
            return true;
        const std::string name = driver != nullptr ? driver : "none";
        SDL_Quit();
        if (attempt == kAttempts)
        {
            error = "no window can be opened: the display did not answer (video driver " + name + ")";
            return false;
        }
        SDL_Delay(Uint32(100 * attempt));
    }
}
}  // namespace

bool SDLHost::DisplayAvailable()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

std::unique_ptr<SDLHost> SDLHost::Create(int width, int height, std::string& error)
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The engine's device finds GL through EGL: the window's contexts must
    // be EGL contexts on X11 too.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    // A window surface is the window system's own image in shared memory,
    // not a texture drawn by another GL renderer on the window.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    TakeX11RequestFailures();
    if (!InitWindowSystem(error))
    {
        ReleaseX11RequestFailures();
        return nullptr;
    }
    // The window system's own events tell when another client destroys
    // the window.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("Vexel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr)
    {
        error = std::string("the window cannot be made: ") + SDL_GetError();
        SDL_Quit();
        ReleaseX11RequestFailures();
        return nullptr;
    }
    gWindow = window;
    WatchX11Display(window, &DisplayConnectionBroke);
    return std::unique_ptr<SDLHost>(new SDLHost(window, std::make_unique<WindowGL>(window)));
}

void SDLHost::SetDisplayLostHandler(DisplayLostHandler handler) { gDisplayLostHandler = handler; }

void SDLHost::CheckDisplay() const { EndIfTheDisplayWentAway(); }

// Pointer events held back for a turn (see HandleEvent).
struct SDLHost::PendingPointerEvents
{
    std::vector<SDL_Event> events;
};

SDLHost::SDLHost(SDL_Window* window, std::unique_ptr<HostGLBackend> gl)
    : m_Window(window), m_GL(std::move(gl)), m_Pending(std::make_unique<PendingPointerEvents>())
{
    KeyboardDelegate::SetPlatform(this);
    SetGameControllerSource(this);
    SetIdleTimerFunction(&ApplyIdleTimer);
    CatchCloseSignals();
    gScriptClosed = false;
    m_NextRefresh = Now();
}

SDLHost::~SDLHost()
{
    ReleaseCloseSignals();
    SetIdleTimerFunction(nullptr);
    SetGameControllerSource(nullptr);
    KeyboardDelegate::SetPlatform(nullptr);
    for (void* controller : m_Controllers)
        SDL_GameControllerClose(static_cast<SDL_GameController*>(controller));
    m_GL.reset();
    SDL_DestroyWindow(m_Window);
    gWindow = nullptr;
    StopWatchingX11Display();
    SDL_Quit();
    ReleaseX11RequestFailures();
}

GameArea SDLHost::Area() const
{
    int width = 0, height = 0;
    SDL_GetWindowSize(m_Window, &width, &height);
    return GameAreaInWindow(width, height);
}

float SDLHost::ScreenWidth() const { return float(Area().width); }

float SDLHost::ScreenHeight() const { return float(Area().height); }

bool SDLHost::InGameArea(float windowX, float windowY, Vector2f& location) const
{
    const GameArea area = Area();
    const float x = windowX - float(area.x), y = windowY - float(area.y);
    location = Vector2f(std::clamp(x, 0.0f, float(std::max(area.width - 1, 0))),
                        std::clamp(y, 0.0f, float(std::max(area.height - 1, 0))));
    return x >= 0 && y >= 0 && x < float(area.width) && y < float(area.height);
}

float SDLHost::ScreenScale() const
{
    int width = 0, height = 0, pixels = 0, rows = 0;
    SDL_GetWindowSize(m_Window, &width, &height);
    SDL_GL_GetDrawableSize(m_Window, &pixels, &rows);
    return width > 0 && pixels > 0 ? float(pixels) / float(width) : 1.0f;
}

void SDLHost::ShowWindow()
{
    SDL_ShowWindow(m_Window);
    SDL_RaiseWindow(m_Window);
}

double SDLHost::Now() const { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

void SDLHost::SetInputScript(std::vector<InputScriptEvent> events)
{
    m_Script = std::make_unique<InputScriptPlayer>(std::move(events), &PushCloseEvent);
}

void SDLHost::WaitForNextRefresh()
{
    m_NextRefresh += kSDLHostRefreshSeconds;
    const double now = Now();
    if (m_NextRefresh < now - 0.25)
        m_NextRefresh = now;  // fell behind (a long frame): no burst of refreshes
    if (m_Script)
        m_Script->DeliverUpTo(GetScriptFrame() + 1);
    std::vector<SDL_Event> pending;
    pending.swap(m_Pending->events);
    for (const SDL_Event& event : pending)
        HandleEvent(&event);
    for (;;)
    {
        CheckDisplay();
        // A window destroyed by another client closes the run as its close
        // button does.
        if (gCloseSignal != 0 || X11WindowDestroyed())
        {
            const char* reason = gCloseSignal != 0 ? CloseSignalReason(gCloseSignal) : "the window was destroyed";
            gCloseSignal = 0;
            if (HostApplication* application = HostApplication::Shared())
            {
                application->Terminate(reason);
                return;
            }
        }
        const double remaining = m_NextRefresh - Now();
        SDL_Event event;
        const int timeout = remaining > 0 ? int(std::ceil(remaining * 1000.0)) : 0;
        if (SDL_WaitEventTimeout(&event, timeout) == 0)
        {
            if (Now() >= m_NextRefresh)
                return;
            continue;
        }
        HandleEvent(&event);
        HostApplication* application = HostApplication::Shared();
        if (application != nullptr && application->ExitRequested())
            return;
    }
}

namespace
{
bool IsPointerEvent(const SDL_Event& event)
{
    switch (event.type)
    {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: return true;
        default: return false;
    }
}
}  // namespace

void SDLHost::HandleEvent(const void* data)
{
    const SDL_Event& event = *static_cast<const SDL_Event*>(data);
    // A press that ends the typing waits a turn with what follows it.
    if (IsPointerEvent(event) && !m_Pending->events.empty())
    {
        m_Pending->events.push_back(event);
        return;
    }
    if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_FINGERDOWN) && HostInput::FinishOnScreenTyping())
    {
        m_Pending->events.push_back(event);
        return;
    }
    HostApplication* application = HostApplication::Shared();
    switch (event.type)
    {
        case SDL_QUIT:
            if (application != nullptr)
                application->Terminate(ClosedReason());
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE && application != nullptr)
                application->Terminate(ClosedReason());
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && application != nullptr)
            {
                HostInput::CancelAllPointers();
                application->SetActive(false);
            }
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && application != nullptr)
                application->SetActive(true);
            else if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            {
                // The game's screen is its area of the window.
                const GameArea area = GameAreaInWindow(event.window.data1, event.window.data2);
                NotificationCenter::Default().Post(kHostWindowDidResize, this,
                                                   WindowSize{float(area.width), float(area.height)});
            }
            break;
        // A press on the bars beside the game's area touches nothing; a
        // finger that leaves the area stays on its edge.
        case SDL_MOUSEBUTTONDOWN:
        {
            Vector2f location;
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID &&
                InGameArea(float(event.button.x), float(event.button.y), location))
            {
                m_MouseDown = true;
                HostInput::PointerPress(0, location, std::max(1, int(event.button.clicks)));
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (m_MouseDown && event.motion.which != SDL_TOUCH_MOUSEID)
            {
                Vector2f location;
                InGameArea(float(event.motion.x), float(event.motion.y), location);
                HostInput::PointerMove(0, location);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && m_MouseDown)
            {
                m_MouseDown = false;
                Vector2f location;
                InGameArea(float(event.button.x), float(event.button.y), location);
                HostInput::PointerRelease(0, location);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
        {
            const int pointer = 1 + int(event.tfinger.fingerId & 0x3FF);
            int width = 0, height = 0;
            SDL_GetWindowSize(m_Window, &width, &height);
            Vector2f location;
            const bool inside = InGameArea(event.tfinger.x * float(width), event.tfinger.y * float(height), location);
            if (event.type == SDL_FINGERDOWN)
            {
                if (inside)
                    HostInput::PointerPress(pointer, location);
            }
            else if (event.type == SDL_FINGERMOTION)
                HostInput::PointerMove(pointer, location);
            else
                HostInput::PointerRelease(pointer, location);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (const char* name = KeyName(event.key.keysym.sym))
                if (event.key.repeat == 0 || std::string(name) == "backspace")
                    HostInput::Key(name, event.type == SDL_KEYDOWN);
            break;
        case SDL_TEXTINPUT: HostInput::Text(event.text.text); break;
        case SDL_SYSWMEVENT: NoteX11WindowEvent(event.syswm.msg); break;
        // A sound device came or went (the ones present at the sound's
        // start are not announced to the host): the audio route changed.
        case SDL_AUDIODEVICEADDED:
        case SDL_AUDIODEVICEREMOVED:
            NotificationCenter::Default().Post(AVAudioSessionRouteChangeNotification, this);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which))
                m_Controllers.push_back(controller);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            for (size_t i = 0; i < m_Controllers.size(); ++i)
            {
                auto* controller = static_cast<SDL_GameController*>(m_Controllers[i]);
                if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == event.cdevice.which)
                {
                    SDL_GameControllerClose(controller);
                    m_Controllers.erase(m_Controllers.begin() + long(i));
                    break;
                }
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START)
                for (size_t i = 0; i < m_Controllers.size(); ++i)
                {
                    auto* controller = static_cast<SDL_GameController*>(m_Controllers[i]);
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == event.cbutton.which)
                        GameControllerPausePressed(int(i));
                }
            break;
        default: break;
    }
}

std::vector<GameControllerState> SDLHost::Controllers()
{
    std::vector<GameControllerState> states;
    for (void* handle : m_Controllers)
    {
        auto* c = static_cast<SDL_GameController*>(handle);
        GameControllerState s;
        s.leftX = Axis(c, SDL_CONTROLLER_AXIS_LEFTX);
        s.leftY = -Axis(c, SDL_CONTROLLER_AXIS_LEFTY);  // the host's y runs down
        s.rightX = Axis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        s.rightY = -Axis(c, SDL_CONTROLLER_AXIS_RIGHTY);
        s.up = Button(c, SDL_CONTROLLER_BUTTON_DPAD_UP);
        s.right = Button(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        s.down = Button(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        s.left = Button(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        s.dpadX = float(int(s.right) - int(s.left));
        s.dpadY = float(int(s.up) - int(s.down));
        s.a = Button(c, SDL_CONTROLLER_BUTTON_A);
        s.b = Button(c, SDL_CONTROLLER_BUTTON_B);
        s.x = Button(c, SDL_CONTROLLER_BUTTON_X);
        s.y = Button(c, SDL_CONTROLLER_BUTTON_Y);
        s.leftShoulder = Button(c, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
        s.rightShoulder = Button(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
        s.leftTrigger = Axis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > 0.5f;
        s.rightTrigger = Axis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > 0.5f;
        states.push_back(s);
    }
    // The first controller's left stick also tilts the device, about the
    // screen's axes as the arrow keys do; back in the middle, the device
    // lies flat again.
    const bool tilting = !states.empty() && (std::fabs(states[0].leftX) > 0.1f || std::fabs(states[0].leftY) > 0.1f);
    if (tilting)
    {
        const float x = states[0].leftX * 0.5f, y = states[0].leftY * 0.5f;
        HostInput::Tilt(VexelDeviceVector3(x, y, -std::sqrt(std::max(0.0f, 1.0f - x * x - y * y))));
    }
    else if (m_StickTilting)
        HostInput::Tilt(Vector3f(0.0f, 0.0f, -1.0f));
    m_StickTilting = tilting;
    return states;
}

void SDLHost::InputFocusChanged(KeyboardInput&, bool focused)
{
    if (focused)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
    AnnounceKeyboardOnNextTurn(focused, ScreenWidth(), ScreenHeight());
}
