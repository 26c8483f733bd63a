// Headless OpenGL ES context over Mesa's surfaceless EGL platform.
#include "HeadlessGLES.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>

#include <sstream>

namespace
{
// Extension lists are space-separated names; a name must match whole.
bool HasExtension(const char* extensions, const char* name)
{
    // eglQueryString returns null when a query fails, so a null list counts as a list without the
    // name, and it must never reach the stream constructor.
    if (!extensions)
        return false;
    std::istringstream words(extensions);
    std::string word;
    while (words >> word)
        if (word == name)
            return true;
    return false;
}

std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // GL's reported length includes the terminating zero, so the buffer holds all that
    // glGetShaderInfoLog writes. A length of 0 gives an empty string and skips that call.
    std::string log(length > 0 ? length : 0, '\0');
    if (length > 0)
        glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log;
}

// Returns a shader the caller must delete, or 0 after appending the reason to log. Appending
// rather than assigning lets the messages of both stages gather in one string.
GLuint CompileShader(GLenum kind, const std::string& source, std::string& log)
{
    GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    // Null lengths make GL read up to the terminating zero that c_str() supplies. GL copies the
    // text, so the pointer has to last only for this call.
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
    {
        // The log belongs to the shader object, so it is read before the shader is deleted.
        log += (kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

// Each failing step records its reason and returns. m_Context is set by the last step, so
// IsValid() is true only once a context has been made current.
HeadlessGLES::HeadlessGLES(int clientVersion)
{
    // Client extensions are asked for without a display, because they decide whether a surfaceless
    // display can be requested at all.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_EXT_platform_base") ||
        !HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        Fail("EGL has no surfaceless platform (EGL_EXT_platform_base, EGL_MESA_platform_surfaceless)");
        return;
    }
    // An extension entry point need not be exported by the EGL library, so it is looked up at run
    // time.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
    {
        Fail("eglGetPlatformDisplayEXT is not available");
        return;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
    {
        Fail("no surfaceless EGL display could be initialised");
        return;
    }
    // A later failure leaves the display stored but m_Context null, and the destructor then makes
    // no EGL calls.
    m_Display = display;
    // Display extensions can be queried only after eglInitialize. This one permits the
    // eglMakeCurrent call below that passes no surfaces.
    if (!HasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
    {
        Fail("EGL display lacks EGL_KHR_surfaceless_context");
        return;
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API))
    {
        Fail("EGL cannot bind the OpenGL ES API");
        return;
    }
    const EGLint renderable = clientVersion >= 3 ? EGL_OPENGL_ES3_BIT_KHR : EGL_OPENGL_ES2_BIT;
    // Naming the pbuffer bit replaces EGL's default of window-capable configs, which a platform
    // without windows cannot be expected to offer.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, renderable,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count is checked as well.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
    {
        Fail("no EGL config renders OpenGL ES " + std::to_string(clientVersion));
        return;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, clientVersion, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT)
    {
        Fail("no OpenGL ES " + std::to_string(clientVersion) + " context could be created");
        return;
    }
    if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context))
    {
        // The context is not in m_Context yet, so the destructor would not release it.
        eglDestroyContext(display, context);
        Fail("the OpenGL ES context cannot be made current without a surface");
        return;
    }
    m_Context = context;
}

// The display stays initialised until the process ends (the platform hands
// out the same display every time): terminating it unloads the driver, whose
// leftover allocations would then be reported as leaks by the sanitizers.
HeadlessGLES::~HeadlessGLES()
{
    if (m_Context)
    {
        // EGL defers destroying a context while it is current, so it is released from the thread
        // first.
        eglMakeCurrent(m_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(m_Display, m_Context);
    }
}

void HeadlessGLES::Fail(const std::string& error)
{
    m_Error = error;
}

unsigned HeadlessGLES::CompileAndLink(const std::string& vertexSource, const std::string& fragmentSource,
                                      std::string& log) const
{
    // Both stages are compiled before either result is tested, so one call reports the errors of
    // both.
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, log);
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, log);
    if (!vertex || !fragment)
    {
        // glDeleteShader ignores 0, so the stage that failed needs no test of its own.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Shaders attached to a program are only marked for deletion and go when the program does, so
    // deleting the program later frees everything.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE)
    {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string programLog(length > 0 ? length : 0, '\0');
        if (length > 0)
            glGetProgramInfoLog(program, length, nullptr, programLog.data());
        log += "link: " + programLog;
        glDeleteProgram(program);
        return 0;
    }
    // The caller owns the program and gives it back through DeleteProgram while the context is
    // still current.
    return program;
}

void HeadlessGLES::DeleteProgram(unsigned program) const
{
    glDeleteProgram(program);
}
