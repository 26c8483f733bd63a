// Headless OpenGL ES context with an error checker.
#include "Tests/Support/GLES/GLESTestContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <sstream>

#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

namespace
{
// Opens an OpenGL ES context without a window or surface and collects the errors the driver
// reports on it. The constructor goes from the EGL display through config and context to the
// loaded GL functions, and stops with a message at the first step that fails. OnDebugMessage
// appends driver errors to the list behind this pointer, and TakeErrors empties that list together
// with the glGetError flags. The list is shared by the whole process, so one context at a time can
// be checked.
std::vector<std::string>* s_DebugErrors = nullptr;

// Compares whole words, because one extension name can be the start of another: a substring search
// for EGL_EXT_platform would match EGL_EXT_platform_base. A null list, which EGL returns when the
// query fails, counts as empty.
bool HasExtension(const char* extensions, const char* name)
{
    if (extensions == nullptr)
        return false;
    std::istringstream words(extensions);
    std::string word;
    while (words >> word)
        if (word == name)
            return true;
    return false;
}

void GL_APIENTRY OnDebugMessage(GLenum, GLenum type, GLuint id, GLenum, GLsizei length, const GLchar* message,
                                const void*)
{
    // Performance hints and other messages that are not errors are dropped, so they never fail a
    // test.
    if (type != GL_DEBUG_TYPE_ERROR_KHR || s_DebugErrors == nullptr)
        return;
    // A negative length means that the message ends with a null character.
    std::string text = length >= 0 ? std::string(message, static_cast<size_t>(length)) : std::string(message);
    s_DebugErrors->push_back("GL error " + std::to_string(id) + ": " + text);
}

EGLContext CreateContext(EGLDisplay display, EGLConfig config, int clientVersion, bool debug)
{
    const EGLint debugAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, clientVersion, EGL_CONTEXT_OPENGL_DEBUG, EGL_TRUE,
                                      EGL_NONE};
    const EGLint plainAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, clientVersion, EGL_NONE};
    return eglCreateContext(display, config, EGL_NO_CONTEXT, debug ? debugAttributes : plainAttributes);
}
} // namespace

// m_Context is set only once the context is current, so after an earlier failure the destructor
// has nothing to release.
GLESTestContext::GLESTestContext(int clientVersion)
{
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_EXT_platform_base") ||
        !HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        Fail("EGL has no surfaceless platform");
        return;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
    {
        Fail("eglGetPlatformDisplayEXT is not available");
        return;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    {
        Fail("no surfaceless EGL display could be initialised");
        return;
    }
    m_Display = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        Fail("EGL cannot bind the OpenGL ES API");
        return;
    }
    const EGLint renderable = clientVersion >= 3 ? EGL_OPENGL_ES3_BIT_KHR : EGL_OPENGL_ES2_BIT;
    // The surface type is given because EGL asks for window support by default. No pbuffer is
    // made: the context is made current without a surface.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, renderable, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
    {
        Fail("no EGL config renders OpenGL ES " + std::to_string(clientVersion));
        return;
    }
    // A debug context where EGL 1.5 offers one, so that debug output is on.
    const bool debugContexts = major > 1 || (major == 1 && minor >= 5);
    EGLContext context = CreateContext(display, config, clientVersion, debugContexts);
    // A driver may refuse the debug attributes, so a plain context is tried before giving up.
    if (context == EGL_NO_CONTEXT && debugContexts)
        context = CreateContext(display, config, clientVersion, false);
    if (context == EGL_NO_CONTEXT)
    {
        Fail("no OpenGL ES " + std::to_string(clientVersion) + " context could be created");
        return;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        // m_Context is not set yet, so the destructor would not destroy this context.
        eglDestroyContext(display, context);
        Fail("the OpenGL ES context cannot be made current without a surface");
        return;
    }
    // Stored before the functions are loaded, so that the destructor releases the context even if
    // loading fails.
    m_Context = context;
    if (!LoadGLESFunctions())
    {
        Fail("the GL entry points cannot be loaded");
        return;
    }
    ResetQueryExtensionCache();

    // The list is static so that it outlives the context whose callback writes to it. Clearing it
    // drops what an earlier context left behind.
    static std::vector<std::string> s_Errors;
    s_DebugErrors = &s_Errors;
    s_Errors.clear();
    if (gGL.glDebugMessageCallbackKHR != nullptr)
    {
        gGL.glDebugMessageCallbackKHR(&OnDebugMessage, nullptr);
        gGL.glEnable(GL_DEBUG_OUTPUT_KHR);
        // Synchronous output runs the callback inside the failing call and on its thread, so the
        // message is in the list by the time that call returns.
        gGL.glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR);
        m_DebugCallback = true;
    }
    // Drops the error flags raised so far, so that the first TakeErrors reports only what happens
    // after construction.
    while (gGL.glGetError() != GL_NO_ERROR)
    {
    }
}

// The display stays initialised until the process ends (the platform hands
// out the same display every time): terminating it unloads the driver, whose
// leftover allocations would then be reported as leaks by the sanitizers.
GLESTestContext::~GLESTestContext()
{
    if (m_Context == nullptr)
        return;
    // The callback can be removed only while the context is still current.
    if (m_DebugCallback)
        gGL.glDebugMessageCallbackKHR(nullptr, nullptr);
    // EGL puts off destroying a context that is current, so it is released from the thread first.
    eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(m_Display, m_Context);
}

std::string GLESTestContext::Version() const
{
    const GLubyte* version = IsValid() ? gGL.glGetString(GL_VERSION) : nullptr;
    return version != nullptr ? reinterpret_cast<const char*>(version) : "";
}

// Returns the errors since the last call and forgets them. One GL mistake can appear twice, once
// as a debug message and once as a glGetError code.
std::vector<std::string> GLESTestContext::TakeErrors()
{
    std::vector<std::string> errors;
    if (!IsValid())
        return errors;
    if (s_DebugErrors != nullptr)
    {
        errors.swap(*s_DebugErrors);
        s_DebugErrors->clear();
    }
    // Bounded: a lost context may keep reporting.
    for (int i = 0; i < 16; ++i)
    {
        // Each call returns one flag and clears it, so several calls may be needed.
        // GL_INVALID_OPERATION, for example, is listed as "glGetError 0x0502".
        const GLenum error = gGL.glGetError();
        if (error == GL_NO_ERROR)
            break;
        char text[48];
        std::snprintf(text, sizeof(text), "glGetError 0x%04X", error);
        errors.emplace_back(text);
    }
    return errors;
}
