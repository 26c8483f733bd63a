// The OpenGL ES 2 device's render targets: the colour and depth surfaces of
// render textures, the back buffer and the shell's own surfaces, one
// process-wide cache from attachment sets to GL framebuffers, deferred
// binding (a requested target is bound by the next clear or draw), discard
// and clear of attachment contents, and multisample resolves.
#pragma once

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/TextureFormat.h"

class ImageReference;

struct RenderColorSurfaceGLES2 : RenderSurfaceBase
{
    GLuint buffer = 0;
    RenderTextureFormat format = kRTFormatARGB32;
    TextureDimension dim = kTexDim2D;
};

struct RenderDepthSurfaceGLES2 : RenderSurfaceBase
{
    GLuint buffer = 0;
    DepthBufferFormat depthFormat = kDepthFormatNone;
    bool depthWithStencil = false;
};

struct FramebufferAttachmentsGLES2
{
    RenderSurfaceBase* color[4] = {};
    RenderSurfaceBase* depth = nullptr;
    int colorCount = 0;
    int mipLevel = 0;
    int face = -1;
};

RenderSurfaceBase* CreateRenderColorSurfaceGLES2(TextureID texture, GLuint buffer, int width, int height,
                                                 TextureDimension dimension, uint32_t flags, RenderTextureFormat format,
                                                 int samples);
RenderSurfaceBase* CreateRenderDepthSurfaceGLES2(TextureID texture, GLuint buffer, int width, int height,
                                                 uint32_t flags, DepthBufferFormat depthFormat, int samples);
void DestroyRenderSurfaceGLES2(RenderSurfaceHandle& surface);
// True when the target changed; the binding waits for the next clear or draw.
bool SetRenderTargetGLES2(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          CubemapFace face, uint32_t flags);
void ResolveColorSurfaceGLES2(RenderSurfaceHandle source, RenderSurfaceHandle destination, GLuint, GLuint);
void DiscardContentsGLES2(RenderSurfaceHandle& surface);
void DiscardDefaultFBODepthIfCurrent();
void GrabIntoRenderTextureGLES2(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                int height);

RenderSurfaceHandle GetActiveRenderColorSurfaceGLES2();
RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES2();
bool IsActiveRenderTargetWithColorGLES2();
bool IsActiveMSAARenderTargetGLES2();
RenderTextureFormat GetCurrentFBColorFormatGLES20();
RenderTextureFormat GetColorFormatGLES20(const RenderSurfaceBase* surface);

void EnsureDefaultFBInitedGLES2();
// Resets the back-buffer surfaces to placeholders and makes them the
// active target; returns them for the device's back-buffer slots.
void InitBackBufferGLES2(RenderSurfaceBase** outColor, RenderSurfaceBase** outDepth);
// Makes the back buffer active; with clear, its first draw clears it.
void SetBackBufferGLES2(bool clear);

namespace internal
{
void PrepareDrawIntoActiveFBO();
void SetActiveFBOViewport(int x, int y, int width, int height);
void SetActiveFBOScissor(int x, int y, int width, int height);
void ForceSetActiveFBO();
void ClearFBMapping();
// The device goes: forgets every mapping and the default framebuffer.
void ShutdownFBMapping();
GLuint GetFBOFromAttachments(const FramebufferAttachmentsGLES2& attachments);
// The shell's framebuffer for a colour and depth pair (dummies for null).
void RegisterExternalFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer);
void SetAsDefaultFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void SetExternalDefaultFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth);
} // namespace internal

// Multisample resolve for read-back: a temporary resolved surface bound to
// GL_FRAMEBUFFER, or null when the active target needs none.
RenderColorSurfaceGLES2* ResolveMSAAForReadback_Setup();
void ResolveMSAAForReadback_Teardown(GLuint framebuffer, RenderColorSurfaceGLES2* temporary);

// A probe of the capability set-up: whether a framebuffer with an 8x8
// colour texture of a format (and a 16-bit depth buffer) is complete.
class FBColorFormatCheckerGLES2
{
public:
    FBColorFormatCheckerGLES2();
    ~FBColorFormatCheckerGLES2();
    FBColorFormatCheckerGLES2(const FBColorFormatCheckerGLES2&) = delete;
    FBColorFormatCheckerGLES2& operator=(const FBColorFormatCheckerGLES2&) = delete;

    bool CheckFormatSupported(GLenum internalFormat, GLenum format, GLenum type);

private:
    GLint m_SavedFramebuffer = 0;
    GLint m_SavedRenderbuffer = 0;
    GLuint m_Framebuffer = 0;
    GLuint m_DepthBuffer = 0;
    GLuint m_Texture = 0;
};

// The shell's surfaces (no GL storage is created; the GL objects stay the
// shell's).
extern "C"
{
RenderSurfaceBase* VexelCreateUpdateExternalColorSurfaceGLES2(RenderSurfaceBase* surface, unsigned texture,
                                                              unsigned buffer, int width, int height, bool is32bit,
                                                              int samples, bool backBuffer);
RenderSurfaceBase* VexelCreateUpdateExternalDepthSurfaceGLES2(RenderSurfaceBase* surface, unsigned texture,
                                                              unsigned buffer, int width, int height, bool is24bit,
                                                              int samples, bool backBuffer);
void VexelDestroyExternalColorSurfaceGLES2(RenderSurfaceBase* surface);
void VexelDestroyExternalDepthSurfaceGLES2(RenderSurfaceBase* surface);
}
