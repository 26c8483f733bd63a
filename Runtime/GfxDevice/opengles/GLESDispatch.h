// The GL dispatch table: every OpenGL ES entry point the devices call goes
// through gGL, filled from eglGetProcAddress. Entry points of the core API
// are taken for the context's version; optional ones only when the
// extension string lists their extension (EGL hands out stubs for absent
// functions, which must never be called). An entry that is not available is
// null. The device code calls gGL.glEnable(...) and never a GL symbol
// directly (this header hides the prototypes), so a recorder can stand in
// for the whole table (GLESRecorder).
#pragma once

#ifndef GL_GLES_PROTOTYPES
// The Khronos GL headers declare their function prototypes only when GL_GLES_PROTOTYPES is
// nonzero, so it has to be 0 before the first of them is included. Without prototypes, a direct
// glEnable(...) fails to compile instead of slipping past the table. The PFNGL...PROC pointer
// types that the list below needs are declared either way. A file that includes gl3.h ahead of
// this header keeps the prototypes from that first inclusion, because the include guard skips the
// second, so this header should come first. gl3.h precedes gl2ext.h because the extension types
// are built on basic GL types such as GLenum.
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

// (type, name, requirement): requirement "" for the OpenGL ES 2 core, "ES3"
// for the OpenGL ES 3 core, "ES32" for the OpenGL ES 3.2 core, else the
// extension that provides the function ("A|B": either of two).
#define VX_GLES_FUNCTIONS(X)                                                                                       \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture, "")                                                                 \
    X(PFNGLATTACHSHADERPROC, glAttachShader, "")                                                                   \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation, "")                                                       \
    X(PFNGLBINDBUFFERPROC, glBindBuffer, "")                                                                       \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer, "")                                                             \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer, "")                                                           \
    X(PFNGLBINDTEXTUREPROC, glBindTexture, "")                                                                     \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate, "")                                                 \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate, "")                                                         \
    X(PFNGLBUFFERDATAPROC, glBufferData, "")                                                                       \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData, "")                                                                 \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus, "")                                               \
    X(PFNGLCLEARPROC, glClear, "")                                                                                 \
    X(PFNGLCLEARCOLORPROC, glClearColor, "")                                                                       \
    X(PFNGLCLEARDEPTHFPROC, glClearDepthf, "")                                                                     \
    X(PFNGLCLEARSTENCILPROC, glClearStencil, "")                                                                   \
    X(PFNGLCOLORMASKPROC, glColorMask, "")                                                                         \
    X(PFNGLCOMPILESHADERPROC, glCompileShader, "")                                                                 \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D, "")                                                   \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, glCompressedTexSubImage2D, "")                                             \
    X(PFNGLCOPYTEXSUBIMAGE2DPROC, glCopyTexSubImage2D, "")                                                         \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram, "")                                                                 \
    X(PFNGLCREATESHADERPROC, glCreateShader, "")                                                                   \
    X(PFNGLCULLFACEPROC, glCullFace, "")                                                                           \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers, "")                                                                 \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers, "")                                                       \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram, "")                                                                 \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers, "")                                                     \
    X(PFNGLDELETESHADERPROC, glDeleteShader, "")                                                                   \
    X(PFNGLDELETETEXTURESPROC, glDeleteTextures, "")                                                               \
    X(PFNGLDEPTHFUNCPROC, glDepthFunc, "")                                                                         \
    X(PFNGLDEPTHMASKPROC, glDepthMask, "")                                                                         \
    X(PFNGLDISABLEPROC, glDisable, "")                                                                             \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray, "")                                           \
    X(PFNGLDRAWARRAYSPROC, glDrawArrays, "")                                                                       \
    X(PFNGLDRAWELEMENTSPROC, glDrawElements, "")                                                                   \
    X(PFNGLENABLEPROC, glEnable, "")                                                                               \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray, "")                                             \
    X(PFNGLFINISHPROC, glFinish, "")                                                                               \
    X(PFNGLFLUSHPROC, glFlush, "")                                                                                 \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer, "")                                             \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D, "")                                                   \
    X(PFNGLFRONTFACEPROC, glFrontFace, "")                                                                         \
    X(PFNGLGENBUFFERSPROC, glGenBuffers, "")                                                                       \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap, "")                                                               \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers, "")                                                             \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers, "")                                                           \
    X(PFNGLGENTEXTURESPROC, glGenTextures, "")                                                                     \
    X(PFNGLGETACTIVEATTRIBPROC, glGetActiveAttrib, "")                                                             \
    X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform, "")                                                           \
    X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation, "")                                                         \
    X(PFNGLGETERRORPROC, glGetError, "")                                                                           \
    X(PFNGLGETINTEGERVPROC, glGetIntegerv, "")                                                                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog, "")                                                         \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv, "")                                                                   \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog, "")                                                           \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv, "")                                                                     \
    X(PFNGLGETSTRINGPROC, glGetString, "")                                                                         \
    X(PFNGLGETUNIFORMFVPROC, glGetUniformfv, "")                                                                   \
    X(PFNGLGETUNIFORMIVPROC, glGetUniformiv, "")                                                                   \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation, "")                                                       \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram, "")                                                                     \
    X(PFNGLPIXELSTOREIPROC, glPixelStorei, "")                                                                     \
    X(PFNGLPOLYGONOFFSETPROC, glPolygonOffset, "")                                                                 \
    X(PFNGLREADPIXELSPROC, glReadPixels, "")                                                                       \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage, "")                                                     \
    X(PFNGLSCISSORPROC, glScissor, "")                                                                             \
    X(PFNGLSHADERSOURCEPROC, glShaderSource, "")                                                                   \
    X(PFNGLSTENCILFUNCPROC, glStencilFunc, "")                                                                     \
    X(PFNGLSTENCILFUNCSEPARATEPROC, glStencilFuncSeparate, "")                                                     \
    X(PFNGLSTENCILMASKPROC, glStencilMask, "")                                                                     \
    X(PFNGLSTENCILOPPROC, glStencilOp, "")                                                                         \
    X(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate, "")                                                         \
    X(PFNGLTEXIMAGE2DPROC, glTexImage2D, "")                                                                       \
    X(PFNGLTEXPARAMETERIPROC, glTexParameteri, "")                                                                 \
    X(PFNGLTEXSUBIMAGE2DPROC, glTexSubImage2D, "")                                                                 \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv, "")                                                                       \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv, "")                                                                       \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv, "")                                                                       \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv, "")                                                                       \
    X(PFNGLUNIFORM1IPROC, glUniform1i, "")                                                                         \
    X(PFNGLUNIFORM1IVPROC, glUniform1iv, "")                                                                       \
    X(PFNGLUNIFORM2IVPROC, glUniform2iv, "")                                                                       \
    X(PFNGLUNIFORM3IVPROC, glUniform3iv, "")                                                                       \
    X(PFNGLUNIFORM4IVPROC, glUniform4iv, "")                                                                       \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv, "")                                                           \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv, "")                                                           \
    X(PFNGLUSEPROGRAMPROC, glUseProgram, "")                                                                       \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer, "")                                                     \
    X(PFNGLVIEWPORTPROC, glViewport, "")                                                                           \
    X(PFNGLBEGINQUERYPROC, glBeginQuery, "ES3")                                                                    \
    X(PFNGLBEGINTRANSFORMFEEDBACKPROC, glBeginTransformFeedback, "ES3")                                            \
    X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase, "ES3")                                                            \
    X(PFNGLBINDTRANSFORMFEEDBACKPROC, glBindTransformFeedback, "ES3")                                              \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray, "ES3")                                                          \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer, "ES3")                                                          \
    X(PFNGLDELETEQUERIESPROC, glDeleteQueries, "ES3")                                                              \
    X(PFNGLDELETETRANSFORMFEEDBACKSPROC, glDeleteTransformFeedbacks, "ES3")                                        \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays, "ES3")                                                    \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers, "ES3")                                                                  \
    X(PFNGLENDQUERYPROC, glEndQuery, "ES3")                                                                        \
    X(PFNGLENDTRANSFORMFEEDBACKPROC, glEndTransformFeedback, "ES3")                                                \
    X(PFNGLFLUSHMAPPEDBUFFERRANGEPROC, glFlushMappedBufferRange, "ES3")                                            \
    X(PFNGLGENQUERIESPROC, glGenQueries, "ES3")                                                                    \
    X(PFNGLGENTRANSFORMFEEDBACKSPROC, glGenTransformFeedbacks, "ES3")                                              \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays, "ES3")                                                          \
    X(PFNGLGETACTIVEUNIFORMBLOCKNAMEPROC, glGetActiveUniformBlockName, "ES3")                                      \
    X(PFNGLGETACTIVEUNIFORMBLOCKIVPROC, glGetActiveUniformBlockiv, "ES3")                                          \
    X(PFNGLGETACTIVEUNIFORMSIVPROC, glGetActiveUniformsiv, "ES3")                                                  \
    X(PFNGLGETPROGRAMBINARYPROC, glGetProgramBinary, "ES3")                                                        \
    X(PFNGLGETQUERYOBJECTUIVPROC, glGetQueryObjectuiv, "ES3")                                                      \
    X(PFNGLGETUNIFORMBLOCKINDEXPROC, glGetUniformBlockIndex, "ES3")                                                \
    X(PFNGLINVALIDATEFRAMEBUFFERPROC, glInvalidateFramebuffer, "ES3")                                              \
    X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange, "ES3")                                                            \
    X(PFNGLPROGRAMBINARYPROC, glProgramBinary, "ES3")                                                              \
    X(PFNGLREADBUFFERPROC, glReadBuffer, "ES3")                                                                    \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample, "ES3")                            \
    X(PFNGLTEXIMAGE3DPROC, glTexImage3D, "ES3")                                                                    \
    X(PFNGLTRANSFORMFEEDBACKVARYINGSPROC, glTransformFeedbackVaryings, "ES3")                                      \
    X(PFNGLUNIFORMBLOCKBINDINGPROC, glUniformBlockBinding, "ES3")                                                  \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer, "ES3")                                                                  \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, glVertexAttribIPointer, "ES3")                                                \
    X(PFNGLDEBUGMESSAGECALLBACKKHRPROC, glDebugMessageCallback, "ES32")                                            \
    X(PFNGLDEBUGMESSAGECONTROLKHRPROC, glDebugMessageControl, "ES32")                                              \
    X(PFNGLALPHAFUNCQCOMPROC, glAlphaFuncQCOM, "GL_QCOM_alpha_test")                                               \
    X(PFNGLBEGINQUERYEXTPROC, glBeginQueryEXT, "GL_EXT_occlusion_query_boolean|GL_EXT_disjoint_timer_query")       \
    X(PFNGLDEBUGMESSAGECALLBACKKHRPROC, glDebugMessageCallbackKHR, "GL_KHR_debug")                                 \
    X(PFNGLDEBUGMESSAGECONTROLKHRPROC, glDebugMessageControlKHR, "GL_KHR_debug")                                   \
    X(PFNGLDELETEQUERIESEXTPROC, glDeleteQueriesEXT, "GL_EXT_occlusion_query_boolean|GL_EXT_disjoint_timer_query") \
    X(PFNGLDISCARDFRAMEBUFFEREXTPROC, glDiscardFramebufferEXT, "GL_EXT_discard_framebuffer")                       \
    X(PFNGLDRAWBUFFERSNVPROC, glDrawBuffersNV, "GL_NV_draw_buffers")                                               \
    X(PFNGLENDQUERYEXTPROC, glEndQueryEXT, "GL_EXT_occlusion_query_boolean|GL_EXT_disjoint_timer_query")           \
    X(PFNGLFLUSHMAPPEDBUFFERRANGEEXTPROC, glFlushMappedBufferRangeEXT, "GL_EXT_map_buffer_range")                  \
    X(PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC, glFramebufferTexture2DMultisampleEXT,                           \
      "GL_EXT_multisampled_render_to_texture")                                                                     \
    X(PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEIMGPROC, glFramebufferTexture2DMultisampleIMG,                           \
      "GL_IMG_multisampled_render_to_texture")                                                                     \
    X(PFNGLGENQUERIESEXTPROC, glGenQueriesEXT, "GL_EXT_occlusion_query_boolean|GL_EXT_disjoint_timer_query")       \
    X(PFNGLGETPROGRAMBINARYOESPROC, glGetProgramBinaryOES, "GL_OES_get_program_binary")                            \
    X(PFNGLGETQUERYOBJECTUI64VEXTPROC, glGetQueryObjectui64vEXT, "GL_EXT_disjoint_timer_query")                    \
    X(PFNGLGETQUERYOBJECTUIVEXTPROC, glGetQueryObjectuivEXT,                                                       \
      "GL_EXT_occlusion_query_boolean|GL_EXT_disjoint_timer_query")                                                \
    X(PFNGLMAPBUFFEROESPROC, glMapBufferOES, "GL_OES_mapbuffer")                                                   \
    X(PFNGLMAPBUFFERRANGEEXTPROC, glMapBufferRangeEXT, "GL_EXT_map_buffer_range")                                  \
    X(PFNGLPOPGROUPMARKEREXTPROC, glPopGroupMarkerEXT, "GL_EXT_debug_marker")                                      \
    X(PFNGLPROGRAMBINARYOESPROC, glProgramBinaryOES, "GL_OES_get_program_binary")                                  \
    X(PFNGLPUSHGROUPMARKEREXTPROC, glPushGroupMarkerEXT, "GL_EXT_debug_marker")                                    \
    X(PFNGLQUERYCOUNTEREXTPROC, glQueryCounterEXT, "GL_EXT_disjoint_timer_query")                                  \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC, glRenderbufferStorageMultisampleAPPLE,                         \
      "GL_APPLE_framebuffer_multisample")                                                                          \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC, glRenderbufferStorageMultisampleEXT,                             \
      "GL_EXT_multisampled_render_to_texture")                                                                     \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEIMGPROC, glRenderbufferStorageMultisampleIMG,                             \
      "GL_IMG_multisampled_render_to_texture")                                                                     \
    X(PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC, glResolveMultisampleFramebufferAPPLE,                           \
      "GL_APPLE_framebuffer_multisample")                                                                          \
    X(PFNGLUNMAPBUFFEROESPROC, glUnmapBufferOES, "GL_OES_mapbuffer")

// One id per entry of the list, in list order, starting at 0 with no gaps: glActiveTexture is 0,
// glAttachShader 1, glBindAttribLocation 2. The id is the common key of the whole scheme. It
// indexes kFunctions in GLESDispatch.cpp, the recorder's thunk table and its saved real pointers,
// and each recorded call carries it. Since these arrays are generated from the same list or sized
// by kGLESFunctionCount, a new entry point needs just one new entry in the list. Inserting one
// shifts the ids after it, so numeric ids should not be stored outside the running program.
enum GLESFunctionId
{
// The list hands three arguments to whatever macro it is given, so this one has to accept type and
// requirement although it uses just name. The ## operator joins the prefix to the name: glClear
// becomes kGLES_glClear. The prefix keeps the constants apart from the GL names, which the members
// of the table use as they are. The macro is undefined again right after its use, like the others
// applied to the list, so that it does not leak into files that include this header.
#define VX_GLES_ID(type, name, requirement) kGLES_##name,
    // Each expansion ends in a comma, which lets kGLESFunctionCount follow as the last enumerator.
    // It takes the value after the highest id and so equals the number of entries: a list of three
    // would give ids 0, 1 and 2 and a count of 3. Nothing may be placed between the expansion and
    // the count, or loops such as the one in LoadGLESFunctions, which run from 0 up to the count,
    // would reach ids with no entry behind them.
    VX_GLES_FUNCTIONS(VX_GLES_ID)
#undef VX_GLES_ID
    kGLESFunctionCount
};

// Holds one typed function pointer per entry of the list. The struct has to stay plain public
// data, because kFunctions takes the offsetof of each member and GetGLESFunctionSlot turns those
// offsets back into addresses; a virtual function would take away the standard layout this rests
// on. Members start null, so no GL call can go through the table before LoadGLESFunctions has
// succeeded. After that, code that uses an ES3, ES32 or extension entry has to test the pointer
// first, since null is how the table says that the function is missing.
struct GLESFunctions
{
// Expands to a member declaration, for example PFNGLCLEARPROC glClear = nullptr, so a call reads
// gGL.glClear(mask) and the compiler checks its arguments against that signature. The type given
// in the list matters beyond this struct: GLESRecorder.cpp takes the return and parameter types of
// the thunk from it. A wrong type would still compile, as the address from eglGetProcAddress is
// stored through a void pointer with no type check, and the driver would then be called with the
// wrong signature.
#define VX_GLES_MEMBER(type, name, requirement) type name = nullptr;
    // A function that exists both in the core and as an extension has one member for each form,
    // filled independently. On an OpenGL ES 3.1 context that lists GL_KHR_debug,
    // glDebugMessageCallback is null because the version, 31, is below 32, while
    // glDebugMessageCallbackKHR is looked up. On 3.2 without that extension it is the other way
    // round. Both have the same pointer type here, but neither is copied to the other, so a caller
    // has to pick the one that is not null.
    VX_GLES_FUNCTIONS(VX_GLES_MEMBER)
#undef VX_GLES_MEMBER
};

// Writable because the loader fills it and a GLESRecorder swaps its entries for thunks and later
// puts them back. Code should therefore read the pointer from gGL at each call and not keep a
// copy. A copy made before a recorder starts bypasses the recording, and one made while a recorder
// lives still leads to the thunk after the recorder is destroyed, when the thunk has no recorder
// to use. No lock guards the table, so filling or swapping it must not overlap with GL calls on
// another thread.
extern GLESFunctions gGL;

// Fills gGL from the current context, once per process (the entry points
// do not depend on the context). False when no context is current.
bool LoadGLESFunctions();
// Tells whether a load has succeeded, without trying one, so it needs no current context. The flag
// goes from false to true once and is not cleared again. True means that the requirement of each
// entry has been examined, not that each entry is filled: after a load on an OpenGL ES 2.0 context
// the ES3 members are null although this returns true. Creating a GLESRecorder calls
// LoadGLESFunctions too and can therefore change the answer.
bool AreGLESFunctionsLoaded();

// The name, requirement and slot of an entry of the table.
const char* GetGLESFunctionName(int id);
// Returns the requirement as written in the list: "ES3" for glBindVertexArray, "GL_OES_mapbuffer"
// for glMapBufferOES, two extension names joined by '|' for glBeginQueryEXT. It is the condition,
// not the outcome; whether the entry was found shows in its slot. The string is a literal, so the
// caller may keep the pointer and must not free it. As with the name, id has to be from 0 to
// kGLESFunctionCount - 1. It indexes the array unchecked, so a -1 from FindGLESFunction has to be
// filtered out first.
const char* GetGLESFunctionRequirement(int id);
// Gives the address of the entry's pointer inside table, so that a loop over ids can read or
// replace entries whose types differ. The loader writes through it, and the recorder uses it to
// save, swap and restore. The table is a parameter, so a GLESFunctions other than gGL works too.
// The void pointer view drops the function type: whoever writes has to store null or a function
// with the exact signature of that entry. The result points into table and is valid as long as
// table is.
void** GetGLESFunctionSlot(GLESFunctions& table, int id);
// Maps a name back to its id by exact, case-sensitive comparison and returns -1 for a name that is
// not in the list. Being in the list says nothing about availability: glAlphaFuncQCOM has an id
// even where its slot is null, and the recorder relies on that to install fakes. Suffixes count,
// so glBeginQuery and glBeginQueryEXT give different ids. The search walks the table from the
// start with a strcmp per entry, which suits setup code better than code run for each draw. name
// must not be null.
int FindGLESFunction(const char* name);
