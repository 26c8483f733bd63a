// OpenGL ES surfaces and contexts (see GlesHelper.h).
#include "Classes/Vexel/GlesHelper.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include "Classes/IPlayerLayer.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/ShellEntryPoints.h"
#include "Platform/Host/HostGL.h"
#include "Platform/Host/HostView.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// These three flags are filled by InitRenderingGLES and read by the surface code, so it has to run
// before surfaces are created: while they are false, no MSAA buffer, packed depth buffer or
// discard is used, whatever the surface asks for.
bool _supportsDiscard = false;
bool _supportsMSAA = false;
bool _supportsPackedStencil = false;

// While this is set, presenting copies the system framebuffer of each surface that allows
// screenshots into gLastFrame. An empty gLastFrame means there is no frame to give out, whatever
// the width and height beside it say.
bool gKeepLastFrame = false;
std::vector<uint8_t> gLastFrame;
int gLastFrameWidth = 0;
int gLastFrameHeight = 0;

// The order matters: a caller passes the whole array to drop all three attachments, or starts one
// entry in to drop depth and stencil and keep the colour.
const GLenum kColorDepthStencil[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};

// A surface's own context decides the API; the selected one stands in only while the surface has
// no context.
int APIOf(const VexelDisplaySurfaceGLES& surface)
{
    return surface.context != nullptr ? surface.context->API() : VexelSelectedRenderingAPI();
}

// Tells the driver that the attachments' contents are no longer needed, so it may skip storing
// them. The contents are undefined afterwards, so this must come after the last read of them. It
// acts on the framebuffer bound to the target. With neither OpenGL ES 3 nor the extension, nothing
// is discarded.
void Discard(const VexelDisplaySurfaceGLES& surface, GLenum target, int count, const GLenum* attachments)
{
    if (APIOf(surface) >= 3)
        glInvalidateFramebuffer(target, count, attachments);
    else if (_supportsDiscard)
    {
        // The entry point is looked up on the first call that gets here and kept for the life of
        // the process; a null result is kept too.
        static auto discard =
            reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(ShellGL().GetProcAddress("glDiscardFramebufferEXT"));
        if (discard != nullptr)
            discard(target, count, attachments);
    }
    CHECK_GLES_ERROR();
}

// Gives storage to whichever renderbuffer is bound, at the target size and not the system size.
// Colour and depth both go through here, which keeps their size and sample count equal, as a
// complete multisampled framebuffer requires.
void RenderbufferStorageMultisample(const VexelDisplaySurfaceGLES& surface, GLenum format)
{
    // Only OpenGL ES 3 has multisampled renderbuffers on this host.
    if (APIOf(surface) >= 3)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface.msaaSamples, format, GLsizei(surface.targetWidth),
                                         GLsizei(surface.targetHeight));
    CHECK_GLES_ERROR();
}

// Under OpenGL ES 3 the engine's surface records own the GL objects handed
// to them: destroying the records deleted the buffer or texture each one
// wraps and the framebuffers registered over them. The shell forgets those
// names, so that it neither deletes them again nor goes on using them.
void ForgetNamesOwnedByEngine(VexelDisplaySurfaceGLES* s, bool systemRecords)
{
    // The branches follow the same order in which CreateVexelRenderBuffersGLES picks the buffer to
    // hand over. With both MSAA and a target texture, only the multisampled names are forgotten
    // here: the texture and its framebuffer were never wrapped, so DestroyRenderingSurfaceGLES
    // still has to delete them.
    if (s->msaaFramebuffer != 0)
        s->msaaColorRenderbuffer = s->msaaFramebuffer = 0;
    else if (s->targetFramebuffer != 0)
        s->targetTexture = s->targetFramebuffer = 0;
    else
        s->systemColorRenderbuffer = s->systemFramebuffer = 0;
    s->depthRenderbuffer = 0;
    // System records exist beside the main ones only when rendering goes to a separate
    // framebuffer; the system names were then handed over as well.
    if (systemRecords)
        s->systemColorRenderbuffer = s->systemFramebuffer = 0;
}

// Copies the system framebuffer into gLastFrame at 4 bytes a pixel, so 100 by 50 pixels take 20000
// bytes. The surface's context must be current, and its system framebuffer is left bound. A failed
// read empties the buffer, so GetLastFrame reports no frame instead of stale or partial pixels.
void KeepFrame(const VexelDisplaySurfaceGLES& surface)
{
    gLastFrameWidth = int(surface.systemWidth);
    gLastFrameHeight = int(surface.systemHeight);
    gLastFrame.resize(size_t(gLastFrameWidth) * size_t(gLastFrameHeight) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, surface.systemFramebuffer);
    if (!ReadBoundFramebufferRGBA(0, 0, gLastFrameWidth, gLastFrameHeight, gLastFrame.data()))
        gLastFrame.clear();
}
}

// With a parent, the new context takes the parent's API and there is no fallback. Without one,
// version 3 is tried before 2, and a version that is supported but whose context cannot be created
// falls through to the next. The result is null when neither works, so callers must check it.
std::unique_ptr<HostGLContext> CreateContext(HostGLContext* parent)
{
    HostGLBackend& gl = ShellGL();
    if (parent != nullptr)
        return gl.CreateContext(parent->API(), parent);
    for (int api = 3; api >= 2; --api)
        if (PlayerLayer().VexelIsRenderingAPISupported(api))
            if (std::unique_ptr<HostGLContext> context = gl.CreateContext(api, nullptr))
                return context;
    return nullptr;
}

void InitRenderingGLES()
{
    const int api = VexelSelectedRenderingAPI();
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
    {
        AssertString("api == apiOpenGLES2 || api == apiOpenGLES3");
        return;
    }
    // Invalidation, multisampled renderbuffers and packed depth-stencil are all core in OpenGL ES
    // 3, so no extension is looked up.
    if (api == apiOpenGLES3)
    {
        _supportsDiscard = _supportsMSAA = _supportsPackedStencil = true;
        return;
    }
    _supportsDiscard = PlayerLayer().VexelHasRenderingAPIExtension("GL_EXT_discard_framebuffer");
    _supportsMSAA = PlayerLayer().VexelHasRenderingAPIExtension("GL_APPLE_framebuffer_multisample");
    _supportsPackedStencil = PlayerLayer().VexelHasRenderingAPIExtension("GL_OES_packed_depth_stencil");
}

bool SupportsMSAA() { return _supportsMSAA; }
bool SupportsDiscard() { return _supportsDiscard; }
bool SupportsPackedStencil() { return _supportsPackedStencil; }

void ResetRenderingGLES()
{
    _supportsDiscard = _supportsMSAA = _supportsPackedStencil = false;
    gLastFrame.clear();
    gKeepLastFrame = false;
}

// Makes the buffer that is finally shown. It runs before CreateRenderingSurfaceGLES, which reuses
// the colorFormat set here for the multisampled buffer: a multisample resolve needs the same
// format on both sides.
void CreateSystemRenderingSurfaceGLES(VexelDisplaySurfaceGLES* s)
{
    ScopedGLContext current(ShellGL(), s->context);
    DestroySystemRenderingSurface(s);
    s->colorFormat = s->use32bitColor ? GL_RGBA8_OES : GL_RGB565;
    glGenRenderbuffers(1, &s->systemColorRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, s->systemColorRenderbuffer);
    // The screen's colour buffer: a renderbuffer of the system size, which
    // presenting copies into the window.
    glRenderbufferStorage(GL_RENDERBUFFER, s->colorFormat, GLsizei(s->systemWidth), GLsizei(s->systemHeight));
    CHECK_GLES_ERROR();
    glGenFramebuffers(1, &s->systemFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s->systemFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->systemColorRenderbuffer);
    CHECK_GLES_ERROR();
}

void DestroySystemRenderingSurfaceGLES(VexelDisplaySurfaceGLES* s)
{
    ScopedGLContext current(ShellGL(), s->context);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (s->systemColorRenderbuffer != 0)
    {
        glDeleteRenderbuffers(1, &s->systemColorRenderbuffer);
        s->systemColorRenderbuffer = 0;
    }
    // With neither a target nor an MSAA framebuffer, the depth buffer is attached to the system
    // framebuffer and goes with it. Otherwise it belongs to the separate framebuffer and is left
    // for DestroySharedDepthbufferGLES.
    if (s->targetFramebuffer == 0 && s->msaaFramebuffer == 0 && s->depthRenderbuffer != 0)
    {
        glDeleteRenderbuffers(1, &s->depthRenderbuffer);
        s->depthRenderbuffer = 0;
    }
    if (s->systemFramebuffer != 0)
    {
        glDeleteFramebuffers(1, &s->systemFramebuffer);
        s->systemFramebuffer = 0;
    }
    CHECK_GLES_ERROR();
}

void CreateRenderingSurfaceGLES(VexelDisplaySurfaceGLES* s)
{
    ScopedGLContext current(ShellGL(), s->context);
    DestroyRenderingSurfaceGLES(s);
    // Rendering goes straight into the system framebuffer when the sizes match and no texture
    // cache is asked for. A 1280 by 720 target on a 1920 by 1080 screen needs its own texture,
    // which PreparePresentGLES scales up.
    const bool needTarget =
        s->targetWidth != s->systemWidth || s->targetHeight != s->systemHeight || s->useCVTextureCache != 0;
    if (needTarget)
    {
        // No texture cache on this host: the target is an ordinary texture.
        glGenTextures(1, &s->targetTexture);
        glBindTexture(GL_TEXTURE_2D, s->targetTexture);
        // The texture has a single level, and the default minifying filter expects mipmaps, so
        // without this it would be incomplete and sample as black. Clamping is also what OpenGL ES
        // 2 requires for sizes that are not powers of two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (s->use32bitColor)
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(s->targetWidth), GLsizei(s->targetHeight), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        else
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, GLsizei(s->targetWidth), GLsizei(s->targetHeight), 0, GL_RGB,
                         GL_UNSIGNED_SHORT_5_6_5, nullptr);
        glGenFramebuffers(1, &s->targetFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, s->targetFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->targetTexture, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        CHECK_GLES_ERROR();
    }
    // A sample count of 0 or 1 means no multisampling. The MSAA framebuffer is made in addition to
    // the target, which then only receives the resolved picture.
    if (_supportsMSAA && s->msaaSamples > 1)
    {
        glGenRenderbuffers(1, &s->msaaColorRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, s->msaaColorRenderbuffer);
        glGenFramebuffers(1, &s->msaaFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, s->msaaFramebuffer);
        RenderbufferStorageMultisample(*s, s->colorFormat);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->msaaColorRenderbuffer);
        CHECK_GLES_ERROR();
    }
}

void DestroyRenderingSurfaceGLES(VexelDisplaySurfaceGLES* s)
{
    ScopedGLContext current(ShellGL(), s->context);
    if (s->targetTexture != 0)
        glDeleteTextures(1, &s->targetTexture);
    s->targetTexture = 0;
    s->cvTextureCacheTexture = nullptr;
    s->cvPixelBuffer = nullptr;
    s->cvTextureCache = nullptr;
    if (s->targetFramebuffer != 0)
        glDeleteFramebuffers(1, &s->targetFramebuffer);
    if (s->msaaColorRenderbuffer != 0)
        glDeleteRenderbuffers(1, &s->msaaColorRenderbuffer);
    if (s->msaaFramebuffer != 0)
        glDeleteFramebuffers(1, &s->msaaFramebuffer);
    // The zeros carry meaning: RenderingFramebuffer and the present path test these names to tell
    // which framebuffers exist. They also make a second call harmless.
    s->targetFramebuffer = s->msaaColorRenderbuffer = s->msaaFramebuffer = 0;
    CHECK_GLES_ERROR();
}

// Needs the framebuffers to exist already, because the new buffer is attached to the one
// RenderingFramebuffer returns. Run it after the system and rendering surfaces are created.
void CreateSharedDepthbufferGLES(VexelDisplaySurfaceGLES* s)
{
    ScopedGLContext current(ShellGL(), s->context);
    DestroySharedDepthbufferGLES(s);
    // Stencil comes only with 24-bit depth: a surface that asks for 16 bits gets
    // GL_DEPTH_COMPONENT16 and no stencil, even where packed formats are supported.
    const bool packed = _supportsPackedStencil && s->use24bitDepth;
    s->depthFormat = packed ? GL_DEPTH24_STENCIL8_OES : s->use24bitDepth ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16;
    glGenRenderbuffers(1, &s->depthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, s->depthRenderbuffer);
    // The same test as for the colour buffer in CreateRenderingSurfaceGLES; the two must agree,
    // since a framebuffer that mixes sample counts is incomplete.
    if (_supportsMSAA && s->msaaSamples > 1)
        RenderbufferStorageMultisample(*s, s->depthFormat);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, s->depthFormat, GLsizei(s->targetWidth), GLsizei(s->targetHeight));
    glBindFramebuffer(GL_FRAMEBUFFER, RenderingFramebuffer(*s));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s->depthRenderbuffer);
    // Without a packed buffer the stencil attachment is cleared: deleting
    // an earlier packed buffer does not detach it from a framebuffer that
    // was not bound, which would leave this one incomplete.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, packed ? s->depthRenderbuffer : 0);
    CHECK_GLES_ERROR();
}

void DestroySharedDepthbufferGLES(VexelDisplaySurfaceGLES* s)
{
    ScopedGLContext current(ShellGL(), s->context);
    if (s->depthRenderbuffer != 0)
    {
        glDeleteRenderbuffers(1, &s->depthRenderbuffer);
        s->depthRenderbuffer = 0;
    }
}

// The framebuffer the engine draws into: multisampled first, then the target, then the system one.
// Other code that picks a buffer keeps to this order.
unsigned RenderingFramebuffer(const VexelDisplaySurfaceGLES& s)
{
    if (s.msaaFramebuffer != 0)
        return s.msaaFramebuffer;
    return s.targetFramebuffer != 0 ? s.targetFramebuffer : s.systemFramebuffer;
}

// Wraps the GL buffers in engine records and registers the framebuffers over them. The present
// records are passed back in, so a resize updates them. Run it once the colour and depth buffers
// exist, as their names are read here.
void CreateVexelRenderBuffersGLES(VexelDisplaySurfaceGLES* s)
{
    const int api = APIOf(*s);
    // Exactly one of the two is set below; the other stays 0, which tells the engine whether the
    // colour buffer is a texture or a renderbuffer.
    unsigned texture = 0, renderbuffer = 0;
    if (s->msaaFramebuffer != 0)
        renderbuffer = s->msaaColorRenderbuffer;
    else if (s->targetFramebuffer != 0)
        texture = s->targetTexture;
    else
        renderbuffer = s->systemColorRenderbuffer;
    const int width = int(s->targetWidth), height = int(s->targetHeight);
    s->vexelColorBuffer = PlayerLayer().VexelCreateUpdateExternalColorSurfaceGLES(
        api, s->vexelColorBuffer, texture, renderbuffer, width, height, s->use32bitColor != 0, s->msaaSamples, true);
    s->vexelDepthBuffer = PlayerLayer().VexelCreateUpdateExternalDepthSurfaceGLES(
        api, s->vexelDepthBuffer, 0, s->depthRenderbuffer, width, height, s->use24bitDepth != 0, s->msaaSamples, true);
    PlayerLayer().VexelRegisterFBO(api, s->vexelColorBuffer, s->vexelDepthBuffer, RenderingFramebuffer(*s));
    if (s->msaaFramebuffer == 0 && s->targetFramebuffer == 0)
    {
        // No separate target any more: the system surfaces go now.
        PlayerLayer().VexelDestroyExternalColorSurfaceGLES(api, s->systemColorBuffer);
        PlayerLayer().VexelDestroyExternalDepthSurfaceGLES(api, s->systemDepthBuffer);
        s->systemColorBuffer = s->systemDepthBuffer = nullptr;
        return;
    }
    const int systemWidth = int(s->systemWidth), systemHeight = int(s->systemHeight);
    // The system buffer is single-sampled whatever the surface's MSAA setting, hence the sample
    // count of 1. Its depth record has neither texture nor renderbuffer, because only the finished
    // picture is drawn there.
    s->systemColorBuffer = PlayerLayer().VexelCreateUpdateExternalColorSurfaceGLES(
        api, s->systemColorBuffer, 0, s->systemColorRenderbuffer, systemWidth, systemHeight, s->use32bitColor != 0, 1, true);
    s->systemDepthBuffer = PlayerLayer().VexelCreateUpdateExternalDepthSurfaceGLES(
        api, s->systemDepthBuffer, 0, 0, systemWidth, systemHeight, s->use24bitDepth != 0, 1, true);
    PlayerLayer().VexelRegisterFBO(api, s->systemColorBuffer, s->systemDepthBuffer, s->systemFramebuffer);
}

// Under OpenGL ES 2 the names stay with the shell even after records are made, and the shell
// deletes them itself.
bool EngineOwnsHandedBuffersGLES(const VexelDisplaySurfaceGLES& s)
{
    return APIOf(s) >= 3 && s.vexelColorBuffer != nullptr;
}

// Run this before the functions that delete the GL objects: under OpenGL ES 3 it zeroes the names
// the engine has deleted, and those functions skip a name of 0.
void DestroyVexelRenderBuffersGLES(VexelDisplaySurfaceGLES* s)
{
    // The records are the engine's device's; the engine gives its surfaces
    // back through here before its device goes.
    if (s->vexelColorBuffer != nullptr || s->systemColorBuffer != nullptr || s->vexelDepthBuffer != nullptr ||
        s->systemDepthBuffer != nullptr)
    {
        ScopedGLContext current(ShellGL(), s->context);
        // Ownership and the presence of system records are both worked out from the record
        // pointers, so they are read before the records are given up and the pointers cleared.
        const bool handedOver = EngineOwnsHandedBuffersGLES(*s);
        const bool systemRecords = s->systemColorBuffer != nullptr;
        const int api = APIOf(*s);
        PlayerLayer().VexelDestroyExternalColorSurfaceGLES(api, s->vexelColorBuffer);
        PlayerLayer().VexelDestroyExternalColorSurfaceGLES(api, s->systemColorBuffer);
        PlayerLayer().VexelDestroyExternalDepthSurfaceGLES(api, s->vexelDepthBuffer);
        PlayerLayer().VexelDestroyExternalDepthSurfaceGLES(api, s->systemDepthBuffer);
        if (handedOver)
            ForgetNamesOwnedByEngine(s, systemRecords);
    }
    s->vexelColorBuffer = s->systemColorBuffer = s->vexelDepthBuffer = s->systemDepthBuffer = nullptr;
}

// Points the engine's default framebuffer at the main display's render buffers. This is needed
// each frame, because PreparePresentGLES switches it to the system buffers when it scales a target
// texture.
void PrepareFrameRenderingGLES()
{
    auto* main = static_cast<VexelDisplaySurfaceGLES*>(GetMainDisplaySurface());
    if (main != nullptr)
        PlayerLayer().VexelSetDefaultFBO(APIOf(*main), main->vexelColorBuffer, main->vexelDepthBuffer);
}

// Turns the rendered frame into a picture ready to show. The order is fixed: resolve the samples,
// take the screenshot, tell the plug-ins, scale to the screen, keep a copy, and only then discard
// what is no longer needed.
void PreparePresentGLES(VexelDisplaySurfaceGLES* s)
{
    {
        ScopedGLContext current(ShellGL(), s->context);
        if (s->msaaSamples > 1 && _supportsMSAA && s->msaaFramebuffer != 0)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, s->msaaFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->targetFramebuffer != 0 ? s->targetFramebuffer : s->systemFramebuffer);
            const GLenum depthStencil[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            // Only colour is resolved, so depth and stencil can be dropped before the blit.
            Discard(*s, GL_READ_FRAMEBUFFER, 2, depthStencil);
            const GLint w = GLint(s->targetWidth), h = GLint(s->targetHeight);
            // Both rectangles are the target size because a multisample resolve cannot scale;
            // scaling to the screen is a separate step below.
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            CHECK_GLES_ERROR();
        }
        // The screenshot reads the resolved framebuffer, since pixels cannot be read from a
        // multisampled one. It has the target size, not the screen's.
        if (s->allowScreenshot && PlayerLayer().VexelIsCaptureScreenshotRequested())
        {
            glBindFramebuffer(GL_FRAMEBUFFER, s->targetFramebuffer != 0 ? s->targetFramebuffer : s->systemFramebuffer);
            PlayerLayer().VexelCaptureScreenshot();
        }
    }
    // The frame is resolved for the screen (the blit to it only scales).
    AppController_RenderPluginMethod(&RenderPluginDelegate::onFrameResolved);
    // Without a target texture the picture is already in the system framebuffer, drawn or resolved
    // there, and there is nothing to scale.
    if (s->targetTexture != 0)
    {
        ScopedGLContext current(ShellGL(), VexelGetMainScreenContextGLES());
        PlayerLayer().VexelSetDefaultFBO(APIOf(*s), s->systemColorBuffer, s->systemDepthBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, s->systemFramebuffer);
        PlayerLayer().VexelBlitToSystemFB(s->targetTexture, int(s->targetWidth), int(s->targetHeight),
                                          int(s->systemWidth), int(s->systemHeight));
    }
    ScopedGLContext current(ShellGL(), s->context);
    // Taken after scaling, so the copy is the picture at screen size.
    if (gKeepLastFrame && s->allowScreenshot)
        KeepFrame(*s);
    if (_supportsDiscard)
    {
        if (s->msaaFramebuffer != 0)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, s->msaaFramebuffer);
            Discard(*s, GL_READ_FRAMEBUFFER, 3, kColorDepthStencil);
        }
        if (s->targetFramebuffer != 0)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, s->targetFramebuffer);
            Discard(*s, GL_FRAMEBUFFER, 3, kColorDepthStencil);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, s->systemFramebuffer);
        // Starts at the second entry so that colour survives: PresentGLES still has to show it.
        Discard(*s, GL_FRAMEBUFFER, 2, kColorDepthStencil + 1);
    }
}

// Does nothing without a context or a system colour buffer, which is the case once the buffer is
// destroyed or its name has been given up to the engine.
void PresentGLES(VexelDisplaySurfaceGLES* s)
{
    if (s->context == nullptr || s->systemColorRenderbuffer == 0)
        return;
    ScopedGLContext current(ShellGL(), s->context);
    glBindRenderbuffer(GL_RENDERBUFFER, s->systemColorRenderbuffer);
    ShellGL().PresentToScreen(s->systemFramebuffer, int(s->systemWidth), int(s->systemHeight));
}

// Shows what the system framebuffer already holds, with no resolve, scaling or plug-in call, for
// content put there outside the normal frame path. The copy is made here because PresentGLES does
// not keep one.
void ShowSystemFramebufferGLES(VexelDisplaySurfaceGLES* s)
{
    if (s->context == nullptr || s->systemColorRenderbuffer == 0)
        return;
    {
        ScopedGLContext current(ShellGL(), s->context);
        if (gKeepLastFrame && s->allowScreenshot)
            KeepFrame(*s);
    }
    PresentGLES(s);
}

// Turning this off stops further copies but leaves the last one available to GetLastFrame.
void SetKeepLastFrame(bool keep) { gKeepLastFrame = keep; }

// Copies the kept frame out. When there is none, because none was kept, the read failed or
// ResetRenderingGLES ran, it returns false and leaves the arguments untouched.
bool GetLastFrame(std::vector<uint8_t>& rgba, int& width, int& height)
{
    if (gLastFrame.empty())
        return false;
    rgba = gLastFrame;
    width = gLastFrameWidth;
    height = gLastFrameHeight;
    return true;
}

// Reads from the framebuffer bound for reading in the current context. The caller provides width *
// height * 4 bytes; rows arrive bottom first, as OpenGL orders them. The loop that drains old
// errors is bounded, so a context that keeps reporting errors cannot hang it.
bool ReadBoundFramebufferRGBA(int x, int y, int width, int height, uint8_t* rgba)
{
    if (width <= 0 || height <= 0 || rgba == nullptr)
        return false;
    // Rows must follow each other without padding. With an alignment of 8 left set, a row 3 pixels
    // wide would take 16 bytes instead of 12 and the read would run past the caller's buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Errors left by earlier calls are not this read's.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i)
    {
    }
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return glGetError() == GL_NO_ERROR;
}
