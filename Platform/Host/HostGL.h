// OpenGL ES contexts of the host: the shell makes them by interface level
// (OpenGL ES 2 or 3), makes one current, and shows a finished frame on the
// screen. Two backends: EGL without any surface (headless; frames live in
// framebuffer objects and are only read back) and the desktop window's
// contexts (HostWindowGL in SDLHost). The engine's graphics device draws
// with whatever context and framebuffer the shell has made current.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>

class HostGLContext
{
public:
    virtual ~HostGLContext() = default;
    // The interface level the context was made for: 2 or 3.
    int API() const { return m_API; }

protected:
    explicit HostGLContext(int api) : m_API(api) {}

private:
    int m_API;
};

class HostGLBackend
{
public:
    virtual ~HostGLBackend() = default;
    // A new context of that level sharing textures and buffers with
    // shareWith (none: a new share group); null when the host cannot make
    // one.
    virtual std::unique_ptr<HostGLContext> CreateContext(int api, HostGLContext* shareWith) = 0;
    // Makes the context current on the calling thread (null: none).
    virtual bool MakeCurrent(HostGLContext* context) = 0;
    virtual HostGLContext* CurrentContext() const = 0;
    // An entry point by name (extension functions); null when absent.
    virtual void* GetProcAddress(const char* name) = 0;
    // Shows the colour of the framebuffer (width x height pixels) on the
    // screen; the headless backend has no screen and shows nothing.
    virtual void PresentToScreen(unsigned framebuffer, int width, int height) = 0;
    // Frames shown on a screen so far.
    virtual int PresentedFrameCount() const = 0;
};

// EGL without surfaces (the surfaceless platform of the system's GL
// library). Null with a reason when EGL or the platform is missing.
std::unique_ptr<HostGLBackend> CreateSurfacelessGLBackend(std::string& error);

// Makes a context current for its lifetime and restores the one that was
// current before (also none) when they differ.
class ScopedGLContext
{
public:
    ScopedGLContext(HostGLBackend& backend, HostGLContext* context);
    ~ScopedGLContext();
    ScopedGLContext(const ScopedGLContext&) = delete;
    ScopedGLContext& operator=(const ScopedGLContext&) = delete;

private:
    HostGLBackend& m_Backend;
    HostGLContext* m_Previous;
    HostGLContext* m_Requested;
};

// Whether the current context's extension string lists the extension.
bool HasGLExtension(const char* name);
// Prints "OpenGLES error 0x%04X in %s:%i\n" when the current context has
// an error pending.
void CheckGLESError(const char* file, int line);
#define CHECK_GLES_ERROR() CheckGLESError(__FILE__, __LINE__)
