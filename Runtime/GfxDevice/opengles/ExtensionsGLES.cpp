// Extension checks and the entry-point roles.
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>

// Answers whether the context lists an extension, and fills the table of optional entry points.
// Each role is a pointer to a member of the dispatch table, not a function address, so a call
// through it reads the entry current at that moment. The OpenGL ES 2 path searches by name and
// accepts only loaded entries; the OpenGL ES 3 path assigns core entries directly. Either set-up
// replaces the whole table, so the multisampling step for OpenGL ES 2 has to run after
// ExtFuncGLES2_InitExt.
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
    // The search resumes one character after a rejected hit, because a longer name may come before
    // the wanted one. In "GL_EXT_foo_bar GL_EXT_foo", a search for "GL_EXT_foo" rejects the hit at
    // 0, which is followed by '_', and accepts the one at 15.
    for (const char* found = std::strstr(extensions, name); found != nullptr; found = std::strstr(found + 1, name))
    {
        // The test for the list's start comes first, so found[-1] is not read in front of the
        // string.
        const bool startsWord = found == extensions || found[-1] == ' ';
        const bool endsWord = found[length] == '\0' || found[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

bool QueryExtension(const char* name)
{
    // The flag is set only after a string arrives. A query made before glGetString is loaded, or
    // while it returns null, answers false and leaves the next query free to try again.
    if (!s_HaveExtensions && gGL.glGetString != nullptr)
    {
        const GLubyte* extensions = gGL.glGetString(GL_EXTENSIONS);
        if (extensions != nullptr)
        {
            // The text is copied, so later queries do not depend on the driver's pointer. After a
            // change of context the copy is stale until ResetQueryExtensionCache is called.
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

namespace
{
// The dispatch-table entry of a name and function type, null when the
// table has no such entry.
template <class F>
F GLESFunctions::*FindGLESMember(const char* name)
{
// The compile-time type test drops entries of other function types, whose member pointers could
// not be returned as this one. A name that exists with a different signature therefore yields
// null. Typedefs with the same signature are one type, which lets a role declared with a core
// typedef take an extension's entry.
#define VX_GLES_MEMBER_BY_NAME(type, function, requirement) \
    if constexpr (std::is_same_v<type, F>)                  \
    {                                                       \
        if (std::strcmp(name, #function) == 0)              \
            return &GLESFunctions::function;                \
    }
    VX_GLES_FUNCTIONS(VX_GLES_MEMBER_BY_NAME)
#undef VX_GLES_MEMBER_BY_NAME
    return nullptr;
}

// The role becomes the first of the names whose entry point is there.
template <class F>
void LookUp(F GLESFunctions::*& role, std::initializer_list<const char*> names)
{
    // Cleared first, so that a role with no match ends up null and does not keep an earlier
    // choice.
    role = nullptr;
    for (const char* name : names)
    {
        F GLESFunctions::*member = FindGLESMember<F>(name);
        // Two separate conditions: the table has a field of this name and type, and the field
        // holds a loaded function.
        if (member != nullptr && gGL.*member != nullptr)
        {
            role = member;
            return;
        }
    }
}

// The name as it is and, while missing, with each suffix appended
// (literally, also to a name that already ends in one).
template <class F>
void LookUpWithSuffixes(F GLESFunctions::*& role, const char* name)
{
    const std::string base(name);
    // The order decides which entry wins: "glMapBufferRange" is tried first, then its KHR, OES,
    // EXT and NV forms. The temporary strings live until the end of this statement, so their
    // pointers stay valid throughout LookUp.
    LookUp(role, {name, (base + "KHR").c_str(), (base + "OES").c_str(), (base + "EXT").c_str(), (base + "NV").c_str()});
}
}  // namespace

void ExtFuncGLES_InitCommonExt(ExtFuncGLES* table)
{
    LookUp(table->pushGroupMarker, {"glPushGroupMarkerEXT"});
    LookUp(table->popGroupMarker, {"glPopGroupMarkerEXT"});
    LookUp(table->alphaFuncQCOM, {"glAlphaFuncQCOM"});
    LookUp(table->queryCounter, {"glQueryCounterEXT", "glQueryCounterNV"});
    LookUp(table->getQueryObjectui64v, {"glGetQueryObjectui64vEXT", "glGetQueryObjectui64vNV"});
    LookUp(table->debugMessageControl, {"glDebugMessageControlKHR"});
    LookUp(table->debugMessageCallback, {"glDebugMessageCallbackKHR"});
    // The unsuffixed names are tried only when both KHR roles are missing, so the two debug
    // functions never come from different families.
    if (table->debugMessageControl == nullptr && table->debugMessageCallback == nullptr)
    {
        LookUp(table->debugMessageControl, {"glDebugMessageControl"});
        LookUp(table->debugMessageCallback, {"glDebugMessageCallback"});
    }
}

void ExtFuncGLES2_InitExt()
{
    // Starts from an empty table, so no role set for an earlier context survives.
    gExtFuncGLES = ExtFuncGLES();
    ExtFuncGLES_InitCommonExt(&gExtFuncGLES);
    LookUpWithSuffixes(gExtFuncGLES.genQueries, "glGenQueries");
    LookUpWithSuffixes(gExtFuncGLES.deleteQueries, "glDeleteQueries");
    LookUpWithSuffixes(gExtFuncGLES.beginQuery, "glBeginQuery");
    LookUpWithSuffixes(gExtFuncGLES.endQuery, "glEndQuery");
    LookUpWithSuffixes(gExtFuncGLES.getQueryObjectuiv, "glGetQueryObjectuiv");
    LookUpWithSuffixes(gExtFuncGLES.mapBufferRange, "glMapBufferRange");
    LookUpWithSuffixes(gExtFuncGLES.flushMappedBufferRange, "glFlushMappedBufferRange");
    LookUpWithSuffixes(gExtFuncGLES.unmapBuffer, "glUnmapBuffer");
    LookUpWithSuffixes(gExtFuncGLES.discardFramebuffer, "glDiscardFramebufferEXT");
    LookUpWithSuffixes(gExtFuncGLES.mapBuffer, "glMapBufferOES");
    LookUpWithSuffixes(gExtFuncGLES.drawBuffers, "glDrawBuffersNV");
    LookUp(gExtFuncGLES.getProgramBinary, {"glGetProgramBinaryOES"});
    LookUp(gExtFuncGLES.programBinary, {"glProgramBinaryOES"});
    gExtFuncGLES.renderbufferStorageMultisample = nullptr;
    gExtFuncGLES.framebufferTexture2DMultisample = nullptr;
}

// Both flags are written on every call, but *samplesEnum only when a variant is accepted;
// otherwise it keeps the caller's value.
void ExtFuncGLES2_InitMSAASupport(bool* apple, bool* imgOrExt, int* samplesEnum)
{
    *apple = false;
    *imgOrExt = false;
    if (QueryExtension("GL_APPLE_framebuffer_multisample"))
    {
        gExtFuncGLES.renderbufferStorageMultisample = &GLESFunctions::glRenderbufferStorageMultisampleAPPLE;
        // The resolve function is checked along with the storage function, since APPLE's
        // multisampled buffers need an explicit resolve before they can be read as a texture.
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
        // IMG is taken when both extensions are listed, and the two roles and the samples enum
        // then come from the same one.
        gExtFuncGLES.renderbufferStorageMultisample =
            img ? &GLESFunctions::glRenderbufferStorageMultisampleIMG : &GLESFunctions::glRenderbufferStorageMultisampleEXT;
        gExtFuncGLES.framebufferTexture2DMultisample = img ? &GLESFunctions::glFramebufferTexture2DMultisampleIMG
                                                           : &GLESFunctions::glFramebufferTexture2DMultisampleEXT;
        // Get reads through the dispatch table, so this tests that the functions are loaded; the
        // roles themselves were just set and are not null.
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
    ExtFuncGLES_InitCommonExt(&gExtFuncGLES);
    // These are assigned without looking at the entries. A caller that uses Get still receives
    // null for an entry that is not loaded.
    gExtFuncGLES.genQueries = &GLESFunctions::glGenQueries;
    gExtFuncGLES.deleteQueries = &GLESFunctions::glDeleteQueries;
    gExtFuncGLES.beginQuery = &GLESFunctions::glBeginQuery;
    gExtFuncGLES.endQuery = &GLESFunctions::glEndQuery;
    gExtFuncGLES.getQueryObjectuiv = &GLESFunctions::glGetQueryObjectuiv;
    gExtFuncGLES.getProgramBinary = &GLESFunctions::glGetProgramBinary;
    gExtFuncGLES.programBinary = &GLESFunctions::glProgramBinary;
    gExtFuncGLES.getUniformBlockIndex = &GLESFunctions::glGetUniformBlockIndex;
    gExtFuncGLES.getActiveUniformBlockiv = &GLESFunctions::glGetActiveUniformBlockiv;
    gExtFuncGLES.getActiveUniformBlockName = &GLESFunctions::glGetActiveUniformBlockName;
    gExtFuncGLES.uniformBlockBinding = &GLESFunctions::glUniformBlockBinding;
    gExtFuncGLES.getActiveUniformsiv = &GLESFunctions::glGetActiveUniformsiv;
    gExtFuncGLES.flushMappedBufferRange = &GLESFunctions::glFlushMappedBufferRange;
    gExtFuncGLES.bindBufferBase = &GLESFunctions::glBindBufferBase;
    gExtFuncGLES.mapBufferRange = &GLESFunctions::glMapBufferRange;
    gExtFuncGLES.unmapBuffer = &GLESFunctions::glUnmapBuffer;
    gExtFuncGLES.renderbufferStorageMultisample = &GLESFunctions::glRenderbufferStorageMultisample;
}
