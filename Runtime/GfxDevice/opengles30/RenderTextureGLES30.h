// The OpenGL ES 3 device's render surfaces: one class per kind of storage,
// each able to attach itself to the bound framebuffer; the manager that
// caches one framebuffer per attachment set and one single-sample render
// buffer per (format, size) for resolves; the back-buffer placeholders and
// the shell's surfaces and default framebuffer.
#pragma once

#include <map>

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

// Sets the terms between render surfaces, framebuffer objects and the cache that joins them. A
// surface knows its storage and attaches it to whichever framebuffer is bound; a framebuffer
// object asks this of the surfaces in its attachment record. The manager finds objects by the
// contents of that record and owns them along with the resolve buffers. Other surfaces belong to
// their creators, so the manager has to be told through InvalidateSurface before one is freed.
class RenderSurfaceGLES30 : public RenderSurfaceBase
{
public:
    enum Type
    {
        kTexture2D = 0,
        kTextureCube = 1,
        kRenderBuffer = 2,
        kRenderBufferCube = 3,
        // Marks a surface without GL storage, which framebuffer building and depth discards pass
        // over.
        kPlaceholder = 4,
    };
    // Bits noted on a surface now and acted on when a framebuffer holding it is next bound.
    enum PendingFlags
    {
        kPendingDiscard = 1,
    };

    RenderSurfaceGLES30(Type type, GLenum internalFormat, int width, int height, int samples);
    // Virtual because surfaces are deleted through this base, and the derived destructors free the
    // GL storage.
    virtual ~RenderSurfaceGLES30() = default;
    // A copy would release the same GL storage a second time.
    RenderSurfaceGLES30(const RenderSurfaceGLES30&) = delete;
    RenderSurfaceGLES30& operator=(const RenderSurfaceGLES30&) = delete;

    // The framebuffer has to be bound already. The index is 0 to 3, matching the key's color
    // slots.
    virtual void AttachColor(int index, CubemapFace face) = 0;
    virtual void AttachDepthStencil(CubemapFace face) = 0;

    Type type;
    GLenum internalFormat;
    uint32_t pendingFlags = 0;
};

class RenderTexture2DGLES30 : public RenderSurfaceGLES30
{
public:
    // With external set, the id must already be mapped to a texture that has storage.
    RenderTexture2DGLES30(TextureID texture, GLenum internalFormat, int width, int height, bool external);
    ~RenderTexture2DGLES30() override;
    void AttachColor(int index, CubemapFace face) override;
    void AttachDepthStencil(CubemapFace face) override;
};

class RenderTextureCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderTextureCubeGLES30(TextureID texture, GLenum internalFormat, int width, int height);
    ~RenderTextureCubeGLES30() override;
    void AttachColor(int index, CubemapFace face) override;
    void AttachDepthStencil(CubemapFace face) override;
};

class RenderBufferGLES30 : public RenderSurfaceGLES30
{
public:
    // An externalBuffer of 0 allocates new storage; another value names an existing renderbuffer
    // to take over.
    RenderBufferGLES30(GLenum internalFormat, int width, int height, int samples, GLuint externalBuffer);
    ~RenderBufferGLES30() override;
    void AttachColor(int index, CubemapFace face) override;
    void AttachDepthStencil(CubemapFace face) override;

    // 0 means that there is nothing for the destructor to delete.
    GLuint buffer = 0;
};

class RenderBufferCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderBufferCubeGLES30(GLenum internalFormat, int width, int height, int samples);
    ~RenderBufferCubeGLES30() override;
    void AttachColor(int index, CubemapFace face) override;
    void AttachDepthStencil(CubemapFace face) override;

    // Indexed by the clamped cube face and owned by this object.
    RenderBufferGLES30* faces[6] = {};
};

// A surface that is requested but never read or written: no storage.
class DummyRenderSurfaceGLES30 : public RenderSurfaceGLES30
{
public:
    DummyRenderSurfaceGLES30(int width, int height) : RenderSurfaceGLES30(kPlaceholder, 0, width, height, 1) {}
    void AttachColor(int, CubemapFace) override {}
    void AttachDepthStencil(CubemapFace) override {}
};

// The identity of a framebuffer: records that agree on count, depth, face and the used color slots
// share one cached object.
struct FramebufferAttachmentsGLES30
{
    // Slots in use, 0 to 4; zero describes a target with depth alone.
    int colorCount = 0;
    RenderSurfaceGLES30* color[4] = {};
    RenderSurfaceGLES30* depth = nullptr;
    // Cube face 0 to 5, or -1 for none. Cube surfaces draw -1 to face 0, yet the two values are
    // separate cache entries.
    int face = -1;
};

struct CompareFramebufferAttachmentsGLES30
{
    bool operator()(const FramebufferAttachmentsGLES30* a, const FramebufferAttachmentsGLES30* b) const;
};

class FramebufferObjectGLES30
{
public:
    // name ~0u makes a new GL framebuffer; any other adopts that one.
    FramebufferObjectGLES30(const FramebufferAttachmentsGLES30& attachments, GLuint name);
    // 0 is the window-system framebuffer, or a name forgotten with its context.
    GLuint name = 0;
    // The manager's map uses this member in place as its key, so it must not change while the
    // object is cached.
    FramebufferAttachmentsGLES30 attachments;

    // The index is not checked and must be 0 to 3; an empty slot gives null.
    RenderSurfaceGLES30* GetColorAttachment(int index) const { return attachments.color[index]; }
    RenderSurfaceGLES30* GetDepthStencilAttachment() const { return attachments.depth; }
};

class FramebufferObjectManagerGLES30
{
public:
    FramebufferObjectManagerGLES30() = default;
    ~FramebufferObjectManagerGLES30() { Clear(); }
    FramebufferObjectManagerGLES30(const FramebufferObjectManagerGLES30&) = delete;
    FramebufferObjectManagerGLES30& operator=(const FramebufferObjectManagerGLES30&) = delete;

    // The manager keeps ownership. The pointer is good until one of its surfaces is invalidated or
    // the cache is cleared.
    FramebufferObjectGLES30* GetFramebufferObject(const FramebufferAttachmentsGLES30& attachments, GLuint name);
    RenderBufferGLES30* GetRenderBuffer(GLenum internalFormat, int width, int height);
    // Frees the framebuffers that use the surface; the surface itself is left to its owner.
    void InvalidateSurface(const RenderSurfaceGLES30* surface);
    // The context is gone: forget every GL name, then free the objects.
    void InvalidateObjects();
    void Clear();

    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }

private:
    struct RenderBufferParams
    {
        GLenum format;
        int width;
        int height;
        bool operator<(const RenderBufferParams& other) const;
    };

    std::map<const FramebufferAttachmentsGLES30*, FramebufferObjectGLES30*, CompareFramebufferAttachmentsGLES30>
        m_Framebuffers;
    // Entries stay until Clear: sizes that are no longer requested are not evicted.
    std::map<RenderBufferParams, RenderBufferGLES30*> m_RenderBuffers;
};

bool IsInFramebufferAttachmentsGLES30(const FramebufferAttachmentsGLES30& attachments, const RenderSurfaceBase* surface);
int GetFirstValidColorAttachmentNdx(const FramebufferObjectGLES30* object);
void BindFramebufferObjectGLES30(FramebufferObjectGLES30* object);
// Binds the shell's default framebuffer (GL's framebuffer 0 when none).
void BindDefaultFramebufferGLES30();
FramebufferObjectGLES30* GetDefaultFramebufferObjectGLES30();
FramebufferObjectGLES30* GetResolveFramebufferObjectGLES30(FramebufferObjectManagerGLES30* manager, GLenum colorFormat,
                                                           GLenum depthFormat, int width, int height);
RenderSurfaceBase* CreateBackBufferColorSurfaceGLES3();
RenderSurfaceBase* CreateBackBufferDepthSurfaceGLES3();
// Frees the placeholders and forgets the default framebuffer (the device goes).
void ShutdownBackBufferGLES3();

namespace internal
{
// Has to come before SetAsDefaultFBOGLES30 for the same pair, or that call builds a new
// framebuffer over the surfaces.
void RegisterExternalFBOGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer);
void SetAsDefaultFBOGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void SetExternalDefaultFBOGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth);
} // namespace internal

// C linkage keeps these names unmangled, so the shell can link to them by plain name.
extern "C"
{
RenderSurfaceBase* VexelCreateUpdateExternalColorSurfaceGLES30(RenderSurfaceBase* surface, unsigned texture,
                                                               unsigned buffer, int width, int height, bool is32bit,
                                                               int samples, bool backBuffer);
RenderSurfaceBase* VexelCreateUpdateExternalDepthSurfaceGLES30(RenderSurfaceBase* surface, unsigned texture,
                                                               unsigned buffer, int width, int height, bool is24bit,
                                                               int samples, bool backBuffer);
void VexelDestroyExternalColorSurfaceGLES30(RenderSurfaceBase* surface);
void VexelDestroyExternalDepthSurfaceGLES30(RenderSurfaceBase* surface);
}
