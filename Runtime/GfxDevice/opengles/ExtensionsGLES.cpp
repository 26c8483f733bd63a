// Extension checks and the entry-point roles.
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

#include <cstring>
#include <string>

ExtFuncGLES gExtFuncGLES;

namespace
{
std::string s_Extensions;
bool s_HaveExtensions = false;
bool s_LogExtensions = false;
} // namespace

void SetLogGLExtensions(bool log) { s_LogExtensions = log; }
bool GetLogGLExtensions() { return s_LogExtensions; }

bool FindGLExtension(const char* extensions, const char* name)
{
    if (name == nullptr || name[0] == '\0' || std::strchr(name, ' ') != nullptr || extensions == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* found = std::strstr(extensions, name); found != nullptr; found = std::strstr(found + 1, name))
    {
        const bool startsWord = found == extensions || found[-1] == ' ';
        const bool endsWord = found[length] == '\0' || found[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool QueryExtension(const char* name)
{
    if (!s_HaveExtensions && gGL.glGetString != nullptr)
    {
        const GLubyte* extensions = gGL.glGetString(GL_EXTENSIONS);
        if (extensions != nullptr)
        {
            s_Extensions = reinterpret_cast<const char*>(extensions);
            s_HaveExtensions = true;
        }
    }
    return s_HaveExtensions && FindGLExtension(s_Extensions.c_str(), name);
}

void ResetQueryExtensionCache()
{
    s_Extensions.clear();
    s_HaveExtensions = false;
}

void ExtFuncGLES2_InitExt()
{
    gExtFuncGLES = ExtFuncGLES();
    gExtFuncGLES.mapBufferRange = &GLESFunctions::glMapBufferRangeEXT;
    gExtFuncGLES.flushMappedBufferRange = &GLESFunctions::glFlushMappedBufferRangeEXT;
    gExtFuncGLES.unmapBuffer = &GLESFunctions::glUnmapBufferOES;
    gExtFuncGLES.getProgramBinary = &GLESFunctions::glGetProgramBinaryOES;
    gExtFuncGLES.programBinary = &GLESFunctions::glProgramBinaryOES;
}

void ExtFuncGLES2_InitMSAASupport(bool* apple, bool* imgOrExt, int* samplesEnum)
{
    *apple = false;
    *imgOrExt = false;
    if (QueryExtension("GL_APPLE_framebuffer_multisample"))
    {
        gExtFuncGLES.renderbufferStorageMultisample = &GLESFunctions::glRenderbufferStorageMultisampleAPPLE;
        if (gGL.glRenderbufferStorageMultisampleAPPLE != nullptr && gGL.glResolveMultisampleFramebufferAPPLE != nullptr)
        {
            *apple = true;
            *samplesEnum = 0x8D57;
        }
        else
            gExtFuncGLES.renderbufferStorageMultisample = nullptr;
    }
    const bool img = QueryExtension("GL_IMG_multisampled_render_to_texture");
    if (img || QueryExtension("GL_EXT_multisampled_render_to_texture"))
    {
        gExtFuncGLES.renderbufferStorageMultisample =
            img ? &GLESFunctions::glRenderbufferStorageMultisampleIMG : &GLESFunctions::glRenderbufferStorageMultisampleEXT;
        gExtFuncGLES.framebufferTexture2DMultisample = img ? &GLESFunctions::glFramebufferTexture2DMultisampleIMG
                                                           : &GLESFunctions::glFramebufferTexture2DMultisampleEXT;
        if (gExtFuncGLES.Get(gExtFuncGLES.renderbufferStorageMultisample) != nullptr &&
            gExtFuncGLES.Get(gExtFuncGLES.framebufferTexture2DMultisample) != nullptr)
        {
            *imgOrExt = true;
            *samplesEnum = img ? 0x9135 : 0x8D57;
        }
        else
        {
            gExtFuncGLES.renderbufferStorageMultisample = nullptr;
            gExtFuncGLES.framebufferTexture2DMultisample = nullptr;
        }
    }
}

void ExtFuncGLES3_InitExt()
{
    gExtFuncGLES = ExtFuncGLES();
    gExtFuncGLES.renderbufferStorageMultisample = &GLESFunctions::glRenderbufferStorageMultisample;
    gExtFuncGLES.mapBufferRange = &GLESFunctions::glMapBufferRange;
    gExtFuncGLES.flushMappedBufferRange = &GLESFunctions::glFlushMappedBufferRange;
    gExtFuncGLES.unmapBuffer = &GLESFunctions::glUnmapBuffer;
    gExtFuncGLES.getProgramBinary = &GLESFunctions::glGetProgramBinary;
    gExtFuncGLES.programBinary = &GLESFunctions::glProgramBinary;
}
