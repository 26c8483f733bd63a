// Host OpenGL ES contexts and the surfaceless EGL backend (see HostGL.h).
#include "Platform/Host/HostGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstring>
#include <deque>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
class EGLContextRecord final : public HostGLContext
{
public:
    EGLContextRecord(int api, EGLDisplay display, EGLContext context)
        : HostGLContext(api), m_Display(display), m_Context(context)
    {
    }
    ~EGLContextRecord() override
    {
        if (eglGetCurrentContext() == m_Context)
            eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_Display, m_Context);
    }
    EGLContext Handle() const { return m_Context; }

private:
    EGLDisplay m_Display;
    EGLContext m_Context;
};

// The fences of the frames the driver may still be drawing. A window's
// swap holds the program to a frame or two ahead of what is shown; without
// a screen nothing else would, and a driver that takes commands faster
// than it draws them (a software rasteriser queues every frame's commands
// and keeps what they use alive) would grow without end. Each frame ends
// with a fence, and the frame two before it must be drawn before the next
// one starts.
class FrameFences
{
public:
    static constexpr size_t kFramesInFlight = 2;

    explicit FrameFences(EGLDisplay display) : m_Display(display)
    {
        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        if (extensions == nullptr || std::strstr(extensions, "EGL_KHR_fence_sync") == nullptr)
            return;
        m_Create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
        m_Wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
        m_Destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
        if (m_Create == nullptr || m_Wait == nullptr || m_Destroy == nullptr)
            m_Create = nullptr;
    }
    // Frames still in flight at the end are not waited for: no one looks
    // at them, and their context may be gone.
    ~FrameFences() { Forget(); }

    // The frame of the current context is complete: fences it, then waits
    // until at most kFramesInFlight frames are left to draw. Without fences
    // the frame itself is waited for.
    void EndFrame()
    {
        if (m_Create == nullptr)
        {
            glFinish();
            return;
        }
        const EGLSyncKHR fence = m_Create(m_Display, EGL_SYNC_FENCE_KHR, nullptr);
        if (fence == EGL_NO_SYNC_KHR)
        {
            glFinish();
            return;
        }
        m_InFlight.push_back(fence);
        while (m_InFlight.size() > kFramesInFlight)
            WaitForOldest();
    }

    void Forget()
    {
        for (EGLSyncKHR fence : m_InFlight)
            m_Destroy(m_Display, fence);
        m_InFlight.clear();
    }

private:
    void WaitForOldest()
    {
        // The flush bit hands the commands before the fence to the driver,
        // so the wait cannot be for commands that were never sent.
        m_Wait(m_Display, m_InFlight.front(), EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR);
        m_Destroy(m_Display, m_InFlight.front());
        m_InFlight.pop_front();
    }

    EGLDisplay m_Display;
    PFNEGLCREATESYNCKHRPROC m_Create = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC m_Wait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC m_Destroy = nullptr;
    std::deque<EGLSyncKHR> m_InFlight;
};

class SurfacelessBackend final : public HostGLBackend
{
public:
    explicit SurfacelessBackend(EGLDisplay display) : m_Display(display), m_Fences(display) {}
    // The display stays initialised for the life of the process: the
    // driver then stays loaded, the next backend (a restart in the same
    // process) finds it ready, and what the driver keeps to the end is
    // still its own when the leak check runs.
    ~SurfacelessBackend() override
    {
        m_Fences.Forget();
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }

    std::unique_ptr<HostGLContext> CreateContext(int api, HostGLContext* shareWith) override
    {
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
        EGLContext share = shareWith != nullptr ? static_cast<EGLContextRecord*>(shareWith)->Handle() : EGL_NO_CONTEXT;
        EGLContext context = eglCreateContext(m_Display, EGL_NO_CONFIG_KHR, share, attributes);
        if (context == EGL_NO_CONTEXT)
            return nullptr;
        return std::make_unique<EGLContextRecord>(api, m_Display, context);
    }

    bool MakeCurrent(HostGLContext* context) override
    {
        EGLContext handle = context != nullptr ? static_cast<EGLContextRecord*>(context)->Handle() : EGL_NO_CONTEXT;
        if (eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, handle) != EGL_TRUE)
            return false;
        m_Current = context;
        return true;
    }

    HostGLContext* CurrentContext() const override { return m_Current; }

    void* GetProcAddress(const char* name) override { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

    // No screen shows the frame; it is only finished, as a swap would.
    void PresentToScreen(unsigned, int, int) override
    {
        if (m_Current != nullptr)
            m_Fences.EndFrame();
    }
    int PresentedFrameCount() const override { return 0; }

private:
    EGLDisplay m_Display;
    HostGLContext* m_Current = nullptr;
    FrameFences m_Fences;
};
}

std::unique_ptr<HostGLBackend> CreateSurfacelessGLBackend(std::string& error)
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (clientExtensions == nullptr || std::strstr(clientExtensions, "EGL_MESA_platform_surfaceless") == nullptr)
    {
        error = "the system's EGL has no surfaceless platform";
        return nullptr;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    EGLDisplay display = getPlatformDisplay != nullptr
                             ? getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr)
                             : EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE)
    {
        error = "the surfaceless EGL display cannot be opened";
        return nullptr;
    }
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    if (extensions == nullptr || std::strstr(extensions, "EGL_KHR_no_config_context") == nullptr ||
        std::strstr(extensions, "EGL_KHR_surfaceless_context") == nullptr || eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE)
    {
        eglTerminate(display);
        error = "the EGL display cannot make contexts without a surface";
        return nullptr;
    }
    return std::make_unique<SurfacelessBackend>(display);
}

ScopedGLContext::ScopedGLContext(HostGLBackend& backend, HostGLContext* context)
    : m_Backend(backend), m_Previous(backend.CurrentContext()), m_Requested(context)
{
    if (m_Requested != m_Previous)
        m_Backend.MakeCurrent(m_Requested);
}

ScopedGLContext::~ScopedGLContext()
{
    if (m_Requested != m_Previous)
        m_Backend.MakeCurrent(m_Previous);
}

bool HasGLExtension(const char* name)
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions == nullptr || name == nullptr || name[0] == '\0')
        return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + 1, name))
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

void CheckGLESError(const char* file, int line)
{
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        printf_console("OpenGLES error 0x%04X in %s:%i\n", unsigned(error), file, line);
}
