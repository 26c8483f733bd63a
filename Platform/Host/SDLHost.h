// The desktop window host: one resizable window (X11 or Wayland, through
// SDL2) with OpenGL ES contexts made for it, the real clock, the mouse as
// one finger (touch screens give every finger), the arrow keys and a game
// controller's left stick as tilt, game controllers as joysticks, and SDL
// text input as the on-screen keyboard (Return is Done, Escape is Cancel).
// Frames are drawn into the shell's framebuffer objects and shown by
// copying them into the window: into all of it when its shape is one the
// game was made for, else into its game area (GameArea.h), which is then
// the screen the game sees. With a rasteriser on the processor, on X11,
// the copy is read back into the window's surface, which the window system
// takes from shared memory; else it is a GL copy into the window and a
// swap. A sound device added or removed while the game runs is posted as
// an audio route change. The window's close button, Ctrl-C, SIGTERM,
// SIGHUP and another client destroying the window all close the run.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/GameArea.h"
#include "Platform/Host/GameControllers.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/InputScript.h"
#include "Platform/Host/KeyboardDelegate.h"

struct SDL_Window;

// The notification the window host posts when the window's size changed;
// the payload is a WindowSize.
extern const char* const kHostWindowDidResize;
struct WindowSize
{
    float width = 0, height = 0;
};

class SDLHost final : public HostPlatform, private KeyboardPlatform, private GameControllerSource
{
public:
    // Whether a display can be opened (X11 or Wayland).
    static bool DisplayAvailable();
    // Null with a reason when no window or no OpenGL ES context can be made.
    static std::unique_ptr<SDLHost> Create(int width, int height, std::string& error);
    ~SDLHost() override;

    const char* Kind() const override { return "window"; }
    HostGLBackend& GL() override { return *m_GL; }
    float ScreenWidth() const override;
    float ScreenHeight() const override;
    float ScreenScale() const override;
    void ShowWindow() override;
    void WaitForNextRefresh() override;
    KeyboardPlatform& Keyboard() override { return *this; }
    double Now() const override;

    // What ends the process when the display goes away under the window
    // (its server ended, or the connection to it broke): it must not
    // return, as the window system's library cannot go on without its
    // connection. The player's prints its closing line; without one the
    // process ends with status 1 after a line that says why.
    using DisplayLostHandler = void (*)(const char* reason);
    static void SetDisplayLostHandler(DisplayLostHandler handler);

    // Timed input replayed onto the window (the close request arrives as
    // the window system's close event).
    void SetInputScript(std::vector<InputScriptEvent> events);
    SDL_Window* Window() const { return m_Window; }

private:
    SDLHost(SDL_Window* window, std::unique_ptr<HostGLBackend> gl);
    // Ends the process through the handler when the display is gone.
    void CheckDisplay() const;
    // The game's area of the window, in window points.
    GameArea Area() const;
    // A window point as a point of the game's screen (kept on its edge when
    // outside it); whether it lies inside the game's area.
    bool InGameArea(float windowX, float windowY, Vector2f& location) const;
    void HandleEvent(const void* event);
    void InputFocusChanged(KeyboardInput& input, bool focused) override;
    float GameViewHeight() const override { return ScreenHeight(); }
    std::vector<GameControllerState> Controllers() override;

    SDL_Window* m_Window;
    std::unique_ptr<HostGLBackend> m_GL;
    double m_NextRefresh = 0.0;
    std::vector<void*> m_Controllers;
    std::unique_ptr<InputScriptPlayer> m_Script;
    bool m_MouseDown = false;
    bool m_StickTilting = false;
    struct PendingPointerEvents;
    std::unique_ptr<PendingPointerEvents> m_Pending;
};
