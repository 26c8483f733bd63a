// OpenGL ES extension checks and the table of optional entry points that
// stand for one role under several names (ExtFuncGLES): each role names the
// dispatch-table entry that serves it, so calls through a role reach
// whatever the table holds (a recorder included).
#pragma once

#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

// False for a null or empty name, a name with a space, or a null list; else
// whether name occurs in list as a whole space-separated word.
bool FindGLExtension(const char* extensions, const char* name);
// Whether the current context lists the extension. The extension string is
// fetched once and kept (a null string is fetched again next time).
bool QueryExtension(const char* name);
// Forgets the kept extension string (a test that changes contexts).
void ResetQueryExtensionCache();
// Whether the capability set-up logs every extension of the context, one a
// line (over a hundred on Mesa); off by default, when it logs their count.
void SetLogGLExtensions(bool log);
bool GetLogGLExtensions();

struct ExtFuncGLES
{
    typedef PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC StorageMultisample;
    typedef PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC FramebufferTexture2DMultisample;
    typedef PFNGLMAPBUFFERRANGEPROC MapBufferRange;
    typedef PFNGLFLUSHMAPPEDBUFFERRANGEPROC FlushMappedBufferRange;
    typedef PFNGLUNMAPBUFFERPROC UnmapBuffer;
    typedef PFNGLGETPROGRAMBINARYPROC GetProgramBinary;
    typedef PFNGLPROGRAMBINARYPROC ProgramBinary;

    // Common to both versions: debug groups, the alpha test of some
    // drivers, timer queries and debug output.
    PFNGLPUSHGROUPMARKEREXTPROC GLESFunctions::*pushGroupMarker = nullptr;
    PFNGLPOPGROUPMARKEREXTPROC GLESFunctions::*popGroupMarker = nullptr;
    PFNGLALPHAFUNCQCOMPROC GLESFunctions::*alphaFuncQCOM = nullptr;
    PFNGLQUERYCOUNTEREXTPROC GLESFunctions::*queryCounter = nullptr;
    PFNGLGETQUERYOBJECTUI64VEXTPROC GLESFunctions::*getQueryObjectui64v = nullptr;
    PFNGLDEBUGMESSAGECONTROLKHRPROC GLESFunctions::*debugMessageControl = nullptr;
    PFNGLDEBUGMESSAGECALLBACKKHRPROC GLESFunctions::*debugMessageCallback = nullptr;

    // Queries (OpenGL ES 2: an extension's; OpenGL ES 3: the core's).
    PFNGLGENQUERIESPROC GLESFunctions::*genQueries = nullptr;
    PFNGLDELETEQUERIESPROC GLESFunctions::*deleteQueries = nullptr;
    PFNGLBEGINQUERYPROC GLESFunctions::*beginQuery = nullptr;
    PFNGLENDQUERYPROC GLESFunctions::*endQuery = nullptr;
    PFNGLGETQUERYOBJECTUIVPROC GLESFunctions::*getQueryObjectuiv = nullptr;

    // Multisampled render buffers and render-to-texture (OpenGL ES 2:
    // APPLE, IMG or EXT; OpenGL ES 3: the core storage function).
    StorageMultisample GLESFunctions::*renderbufferStorageMultisample = nullptr;
    FramebufferTexture2DMultisample GLESFunctions::*framebufferTexture2DMultisample = nullptr;
    MapBufferRange GLESFunctions::*mapBufferRange = nullptr;
    FlushMappedBufferRange GLESFunctions::*flushMappedBufferRange = nullptr;
    UnmapBuffer GLESFunctions::*unmapBuffer = nullptr;
    GetProgramBinary GLESFunctions::*getProgramBinary = nullptr;
    ProgramBinary GLESFunctions::*programBinary = nullptr;

    // OpenGL ES 2 only.
    PFNGLDISCARDFRAMEBUFFEREXTPROC GLESFunctions::*discardFramebuffer = nullptr;
    PFNGLMAPBUFFEROESPROC GLESFunctions::*mapBuffer = nullptr;
    PFNGLDRAWBUFFERSNVPROC GLESFunctions::*drawBuffers = nullptr;

    // OpenGL ES 3 only: uniform blocks and buffer bindings.
    PFNGLGETUNIFORMBLOCKINDEXPROC GLESFunctions::*getUniformBlockIndex = nullptr;
    PFNGLGETACTIVEUNIFORMBLOCKIVPROC GLESFunctions::*getActiveUniformBlockiv = nullptr;
    PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC GLESFunctions::*getActiveUniformBlockName = nullptr;
    PFNGLUNIFORMBLOCKBINDINGPROC GLESFunctions::*uniformBlockBinding = nullptr;
    PFNGLGETACTIVEUNIFORMSIVPROC GLESFunctions::*getActiveUniformsiv = nullptr;
    PFNGLBINDBUFFERBASEPROC GLESFunctions::*bindBufferBase = nullptr;

    // The function of a role, null when the role or its entry is missing.
    template <class F>
    F Get(F GLESFunctions::*role) const
    {
        return role != nullptr ? gGL.*role : nullptr;
    }
};

extern ExtFuncGLES gExtFuncGLES;

// Fill the roles for the OpenGL ES 2 extensions or the OpenGL ES 3 core.
// Each role takes the first of its names whose entry the dispatch table
// holds (a name the table lacks has no extension here that provides it);
// an OpenGL ES 2 role is asked under its name and then under the name with
// "KHR", "OES", "EXT" and "NV" appended.
void ExtFuncGLES_InitCommonExt(ExtFuncGLES* table);
void ExtFuncGLES2_InitExt();
// Multisampling on OpenGL ES 2: APPLE resolve, and IMG or EXT implicit
// resolve, with the samples query enum (0x8D57 or 0x9135).
void ExtFuncGLES2_InitMSAASupport(bool* apple, bool* imgOrExt, int* samplesEnum);
void ExtFuncGLES3_InitExt();
