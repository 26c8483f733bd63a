// OpenGL ES 3 render surfaces and the framebuffer object manager.
#include "Runtime/GfxDevice/opengles30/RenderTextureGLES30.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GLESUtils.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/UtilsGLES30.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Creates the GL storage behind render targets, attaches it to framebuffer objects and caches
// those objects by the surfaces they join. On a cache miss the new object binds itself, lets the
// surfaces attach through virtual calls, checks completeness and restores the previous binding.
// Binding an object for drawing also spends the discard requests noted on its surfaces. The
// shell's surfaces and framebuffers use the same cache; file-wide pointers hold the default
// framebuffer and the two back-buffer placeholders. Keys hold raw surface pointers, so a surface
// has to leave the cache before it is freed.
FramebufferObjectGLES30* s_DefaultFBOGLES30 = nullptr;
// Owned through this pointer: the create call replaces it and ShutdownBackBufferGLES3 frees it.
DummyRenderSurfaceGLES30* s_BackBufferColorSurfaceGLES30 = nullptr;
DummyRenderSurfaceGLES30* s_BackBufferDepthSurfaceGLES30 = nullptr;

// Looks the GL name up at each use, so a surface stores just its TextureID and follows a later
// UpdateTexture. The constructors take 0 to mean that the id has no GL texture yet.
GLuint TextureNameGLES30(TextureID texture)
{
    return static_cast<GLuint>(TextureIdMap::QueryNativeTexture(texture));
}

int ClampFace(CubemapFace face)
{
    // A key without a face carries -1, which becomes 0, the positive X face; 7 would become 5. The
    // result can therefore index faces[6] or be added to the positive X target.
    return std::clamp(static_cast<int>(face), 0, 5);
}

bool HasStencil(GLenum internalFormat)
{
    // These are the packed depth-stencil formats. A depth-only image at the stencil attachment
    // point would make the framebuffer incomplete.
    return internalFormat == GL_DEPTH24_STENCIL8 || internalFormat == GL_DEPTH32F_STENCIL8;
}

void AttachTexture(GLenum attachment, GLenum target, GLuint texture)
{
    // Attaches mip level 0, the level the constructors allocate, to whichever framebuffer is bound
    // at the time.
    gGL.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, texture, 0);
}

const char* FramebufferStatusName(GLenum status)
{
    // Other statuses, such as mismatched sample counts, are logged as an unknown error.
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: return "INCOMPLETE_DIMENSIONS";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "UNSUPPORTED";
    default: return "unknown error";
    }
}

// Registering a framebuffer and choosing the default both build their key here, so the same pair
// of surfaces meets the same cache entry. A null color still counts as one slot, which keeps the
// key apart from a resolve key with colorCount 0.
FramebufferAttachmentsGLES30 MakeKeyGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    FramebufferAttachmentsGLES30 key;
    key.colorCount = 1;
    key.color[0] = static_cast<RenderSurfaceGLES30*>(color);
    key.depth = static_cast<RenderSurfaceGLES30*>(depth);
    key.face = -1;
    return key;
}
} // namespace

RenderSurfaceGLES30::RenderSurfaceGLES30(Type surfaceType, GLenum format, int surfaceWidth, int surfaceHeight,
                                         int surfaceSamples)
    : type(surfaceType), internalFormat(format)
{
    // These members belong to the base class, so they cannot go in the initializer list.
    width = surfaceWidth;
    height = surfaceHeight;
    samples = surfaceSamples;
}

RenderTexture2DGLES30::RenderTexture2DGLES30(TextureID texture, GLenum format, int surfaceWidth, int surfaceHeight,
                                             bool external)
    : RenderSurfaceGLES30(kTexture2D, format, surfaceWidth, surfaceHeight, 1)
{
    textureID = texture;
    // CreateExternalSurface has already mapped the id to the shell's texture, which brings its own
    // storage, so nothing is allocated.
    if (external)
        return;
    // An id that already has a GL name keeps it and just gets new storage below.
    if (TextureNameGLES30(texture) == 0)
    {
        GLuint name = 0;
        gGL.glGenTextures(1, &name);
        TextureIdMap::UpdateTexture(texture, name);
    }
    // glTexImage2D acts on the bound texture, so the name has to be mapped, and the texture bound
    // by its id, before the storage call.
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
    GLenum transferFormat = 0, transferType = 0;
    GetTransferFormatGLES30(format, &transferFormat, &transferType);
    // The null pointer reserves storage without filling it; the contents are undefined until
    // something clears or draws to it.
    gGL.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, transferFormat, transferType,
                     nullptr);
}

RenderTexture2DGLES30::~RenderTexture2DGLES30()
{
    // The device can be gone by the time a surface is freed; the delete is then left out.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->DeleteTexture(textureID);
}

void RenderTexture2DGLES30::AttachColor(int index, CubemapFace)
{
    // A 2D texture has no faces, so that argument is ignored. Index 2 goes to
    // GL_COLOR_ATTACHMENT2.
    AttachTexture(GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D, TextureNameGLES30(textureID));
}

void RenderTexture2DGLES30::AttachDepthStencil(CubemapFace)
{
    AttachTexture(GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, TextureNameGLES30(textureID));
    // A packed format serves both attachment points from the same image, so it is attached a
    // second time for stencil.
    if (HasStencil(internalFormat))
        AttachTexture(GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, TextureNameGLES30(textureID));
}

RenderTextureCubeGLES30::RenderTextureCubeGLES30(TextureID texture, GLenum format, int surfaceWidth, int surfaceHeight)
    : RenderSurfaceGLES30(kTextureCube, format, surfaceWidth, surfaceHeight, 1)
{
    textureID = texture;
    if (TextureNameGLES30(texture) == 0)
    {
        GLuint name = 0;
        gGL.glGenTextures(1, &name);
        TextureIdMap::UpdateTexture(texture, name);
    }
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, texture, kTexDimCUBE, INFINITY);
    GLenum transferFormat = 0, transferType = 0;
    GetTransferFormatGLES30(format, &transferFormat, &transferType);
    // The six face targets are consecutive enum values: face 3 is positive X + 3, which is
    // negative Y. The faces need the same size and format, or the cube texture is incomplete.
    for (int face = 0; face < 6; ++face)
        gGL.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, static_cast<GLint>(format), width, height, 0,
                         transferFormat, transferType, nullptr);
}

// The cube's texture goes with it, as a 2D render texture's does.
RenderTextureCubeGLES30::~RenderTextureCubeGLES30()
{
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
        device->DeleteTexture(textureID);
}

void RenderTextureCubeGLES30::AttachColor(int index, CubemapFace face)
{
    // One framebuffer object draws to one face. The face is part of the cache key, so rendering to
    // the six faces of a cube takes six objects.
    AttachTexture(GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampFace(face), TextureNameGLES30(textureID));
}

void RenderTextureCubeGLES30::AttachDepthStencil(CubemapFace face)
{
    const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + ClampFace(face);
    AttachTexture(GL_DEPTH_ATTACHMENT, target, TextureNameGLES30(textureID));
    if (HasStencil(internalFormat))
        AttachTexture(GL_STENCIL_ATTACHMENT, target, TextureNameGLES30(textureID));
}

RenderBufferGLES30::RenderBufferGLES30(GLenum format, int surfaceWidth, int surfaceHeight, int surfaceSamples,
                                       GLuint externalBuffer)
    : RenderSurfaceGLES30(kRenderBuffer, format, surfaceWidth, surfaceHeight, surfaceSamples)
{
    // The existing buffer is taken by name and its storage is not touched; format, size and sample
    // count are just recorded.
    if (externalBuffer != 0)
    {
        buffer = externalBuffer;
        return;
    }
    gGL.glGenRenderbuffers(1, &buffer);
    gGL.glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    // Counts of 0 and 1 both take plain storage; a count of 4 takes the multisample call.
    if (samples < 2)
        gGL.glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    else
        gGL.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
}

RenderBufferGLES30::~RenderBufferGLES30()
{
    // InvalidateObjects zeroes the name when the context is gone, which skips the GL call. The
    // function pointer is tested for the case that the dispatch table is not filled.
    if (buffer != 0 && gGL.glDeleteRenderbuffers != nullptr)
        gGL.glDeleteRenderbuffers(1, &buffer);
}

void RenderBufferGLES30::AttachColor(int index, CubemapFace)
{
    gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_RENDERBUFFER, buffer);
}

void RenderBufferGLES30::AttachDepthStencil(CubemapFace)
{
    gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffer);
    if (HasStencil(internalFormat))
        gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffer);
}

RenderBufferCubeGLES30::RenderBufferCubeGLES30(GLenum format, int surfaceWidth, int surfaceHeight, int surfaceSamples)
    : RenderSurfaceGLES30(kRenderBufferCube, format, surfaceWidth, surfaceHeight, surfaceSamples)
{
    // GL renderbuffers have no cube form, so a cube is six separate buffers, allocated up front
    // and owned by this object.
    for (RenderBufferGLES30*& face : faces)
        face = new RenderBufferGLES30(format, surfaceWidth, surfaceHeight, surfaceSamples, 0);
}

RenderBufferCubeGLES30::~RenderBufferCubeGLES30()
{
    for (RenderBufferGLES30* face : faces)
        delete face;
}

void RenderBufferCubeGLES30::AttachColor(int index, CubemapFace face)
{
    // The face picks the buffer here; the buffer's own AttachColor then ignores it.
    faces[ClampFace(face)]->AttachColor(index, face);
}

void RenderBufferCubeGLES30::AttachDepthStencil(CubemapFace face)
{
    faces[ClampFace(face)]->AttachDepthStencil(face);
}

// Orders keys by content, not by address, so a key built on the stack finds the entry whose key
// lives inside a cached object. The first difference decides: count, then depth, then face, then
// colors.
bool CompareFramebufferAttachmentsGLES30::operator()(const FramebufferAttachmentsGLES30* a,
                                                     const FramebufferAttachmentsGLES30* b) const
{
    if (a->colorCount != b->colorCount)
        return a->colorCount < b->colorCount;
    // std::less gives a total order over unrelated pointers, which the plain < operator does not
    // promise.
    if (a->depth != b->depth)
        return std::less<const RenderSurfaceGLES30*>()(a->depth, b->depth);
    if (a->face != b->face)
        return a->face < b->face;
    // Slots past colorCount are not compared, so leftover pointers there do not split one target
    // into two entries.
    for (int i = 0; i < a->colorCount && i < 4; ++i)
        if (a->color[i] != b->color[i])
            return std::less<const RenderSurfaceGLES30*>()(a->color[i], b->color[i]);
    // Equal keys have to give false both ways round; that is how the map recognizes a match.
    return false;
}

// The key is copied into the object, so the caller's may be a local variable.
FramebufferObjectGLES30::FramebufferObjectGLES30(const FramebufferAttachmentsGLES30& key, GLuint adopt)
    : attachments(key)
{
    GLint saved = 0;
    // Building an object binds it, so the current binding is read first and put back at the end. A
    // cache miss in the middle of drawing then does not redirect the draws that follow.
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved);
    if (adopt != ~0u)
    {
        // An adopted framebuffer keeps the attachments its creator gave it. Name 0 is valid here
        // and means the window-system framebuffer.
        name = adopt;
        return;
    }
    gGL.glGenFramebuffers(1, &name);
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, name);
    // Empty slots and placeholders are passed over without closing the gap: with slot 1 null, slot
    // 2 still goes to color attachment 2.
    for (int i = 0; i < attachments.colorCount && i < 4; ++i)
        if (attachments.color[i] != nullptr && attachments.color[i]->type != RenderSurfaceGLES30::kPlaceholder)
            attachments.color[i]->AttachColor(i, static_cast<CubemapFace>(attachments.face));
    // A placeholder needs no test here, because its AttachDepthStencil does nothing.
    if (attachments.depth != nullptr)
        attachments.depth->AttachDepthStencil(static_cast<CubemapFace>(attachments.face));
    // An incomplete framebuffer is reported but still cached, so the message comes once when the
    // object is built, not at each lookup.
    const GLenum status = gGL.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ErrorString(std::string("Framebuffer is not complete: ") + FramebufferStatusName(status));
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved));
}

bool FramebufferObjectManagerGLES30::RenderBufferParams::operator<(const RenderBufferParams& other) const
{
    // Two requests share a buffer when format, width and height are all equal.
    return std::tie(format, width, height) < std::tie(other.format, other.width, other.height);
}

FramebufferObjectGLES30* FramebufferObjectManagerGLES30::GetFramebufferObject(
    const FramebufferAttachmentsGLES30& attachments, GLuint name)
{
    // The name plays no part in the lookup and counts only on a miss. This is how
    // SetAsDefaultFBOGLES30, which passes ~0u, gets back a framebuffer registered earlier for the
    // same pair.
    auto found = m_Framebuffers.find(&attachments);
    if (found != m_Framebuffers.end())
        return found->second;
    FramebufferObjectGLES30* object = new FramebufferObjectGLES30(attachments, name);
    // The map key points into the object itself, so it stays valid as long as the object does; the
    // caller's key could be gone after this call.
    m_Framebuffers.emplace(&object->attachments, object);
    return object;
}

RenderBufferGLES30* FramebufferObjectManagerGLES30::GetRenderBuffer(GLenum internalFormat, int width, int height)
{
    const RenderBufferParams key{internalFormat, width, height};
    auto found = m_RenderBuffers.find(key);
    if (found != m_RenderBuffers.end())
        return found->second;
    // One sample, as a resolve target needs, and no external buffer, so the constructor allocates
    // the storage.
    RenderBufferGLES30* buffer = new RenderBufferGLES30(internalFormat, width, height, 1, 0);
    m_RenderBuffers.emplace(key, buffer);
    return buffer;
}

void FramebufferObjectManagerGLES30::InvalidateSurface(const RenderSurfaceGLES30* surface)
{
    // Matches are collected first, because erasing inside the range loop would invalidate its
    // iterator.
    std::vector<FramebufferObjectGLES30*> doomed;
    for (const auto& entry : m_Framebuffers)
        if (IsInFramebufferAttachmentsGLES30(*entry.first, surface))
            doomed.push_back(entry.second);
    for (FramebufferObjectGLES30* object : doomed)
    {
        // Erase has to come before delete: the map compares keys by reading them, and this key is
        // inside the object.
        m_Framebuffers.erase(&object->attachments);
        // The default pointer does not own the object. Once it is null,
        // BindDefaultFramebufferGLES30 falls back to framebuffer 0.
        if (object == s_DefaultFBOGLES30)
            s_DefaultFBOGLES30 = nullptr;
        // Name 0 is the window-system framebuffer, which is not an object that can be deleted.
        if (object->name != 0)
            gGL.glDeleteFramebuffers(1, &object->name);
        delete object;
    }
}

void FramebufferObjectManagerGLES30::Clear()
{
    // After the deletes the map's keys point into freed objects. Neither this walk nor clear()
    // compares keys, but a lookup before clear() would read freed memory.
    for (const auto& entry : m_Framebuffers)
    {
        if (entry.second == s_DefaultFBOGLES30)
            s_DefaultFBOGLES30 = nullptr;
        if (entry.second->name != 0 && gGL.glDeleteFramebuffers != nullptr)
            gGL.glDeleteFramebuffers(1, &entry.second->name);
        delete entry.second;
    }
    m_Framebuffers.clear();
    // The framebuffers go first because their keys point at these buffers. The destructor of a
    // buffer also deletes its GL renderbuffer.
    for (const auto& entry : m_RenderBuffers)
        delete entry.second;
    m_RenderBuffers.clear();
}

void FramebufferObjectManagerGLES30::InvalidateObjects()
{
    // With the names at 0, Clear and the renderbuffer destructor make no GL delete calls. Old
    // names could otherwise hit objects with the same numbers in a new context.
    for (const auto& entry : m_Framebuffers)
        entry.second->name = 0;
    for (const auto& entry : m_RenderBuffers)
        entry.second->buffer = 0;
    Clear();
}

bool IsInFramebufferAttachmentsGLES30(const FramebufferAttachmentsGLES30& attachments, const RenderSurfaceBase* surface)
{
    // Null equals an empty slot, so the surface must not be null: a null one would match a
    // framebuffer without depth.
    if (attachments.depth == surface)
        return true;
    for (int i = 0; i < attachments.colorCount && i < 4; ++i)
        if (attachments.color[i] == surface)
            return true;
    return false;
}

// Returns a slot, not a count: with slot 0 empty and slot 1 filled the result is 1. A null object
// and one without colors both give -1.
int GetFirstValidColorAttachmentNdx(const FramebufferObjectGLES30* object)
{
    if (object == nullptr)
        return -1;
    for (int i = 0; i < object->attachments.colorCount && i < 4; ++i)
        if (object->attachments.color[i] != nullptr)
            return i;
    return -1;
}

void BindFramebufferObjectGLES30(FramebufferObjectGLES30* object)
{
    GLenum drawBuffers[4];
    GLsizei drawCount = 0;
    // Four colors plus depth and stencil is the longest list the code below can build.
    GLenum invalidate[6];
    GLsizei invalidateCount = 0;
    // GL calls the parts of the window-system framebuffer GL_COLOR, GL_DEPTH and GL_STENCIL when
    // invalidating; other framebuffers take the attachment enums. The wrong set is a GL error.
    const bool windowSystem = object->name == 0;
    for (int i = 0; i < object->attachments.colorCount && i < 4; ++i)
    {
        RenderSurfaceGLES30* surface = object->attachments.color[i];
        if (surface == nullptr)
            continue;
        drawBuffers[drawCount++] = GL_COLOR_ATTACHMENT0 + i;
        // A discard request counts for one bind. The flag is cleared so that the next bind keeps
        // what was drawn in between.
        if (surface->pendingFlags & RenderSurfaceGLES30::kPendingDiscard)
        {
            invalidate[invalidateCount++] = windowSystem ? GL_COLOR : GL_COLOR_ATTACHMENT0 + i;
            surface->pendingFlags &= ~RenderSurfaceGLES30::kPendingDiscard;
        }
    }
    RenderSurfaceGLES30* depth = object->attachments.depth;
    // A depth placeholder has no storage to invalidate, so it adds nothing to the list and its
    // flag stays set.
    if (depth != nullptr && (depth->pendingFlags & RenderSurfaceGLES30::kPendingDiscard) &&
        depth->type != RenderSurfaceGLES30::kPlaceholder)
    {
        invalidate[invalidateCount++] = windowSystem ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        invalidate[invalidateCount++] = windowSystem ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        depth->pendingFlags &= ~RenderSurfaceGLES30::kPendingDiscard;
    }
    // The bind comes first because the draw-buffer and invalidate calls act on the bound
    // framebuffer. Invalidating before drawing lets a tile-based GPU skip loading the old
    // contents.
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, object->name);
    // The window-system framebuffer takes no attachment draw buffers.
    if (!windowSystem)
        gGL.glDrawBuffers(drawCount, drawBuffers);
    if (invalidateCount > 0)
        gGL.glInvalidateFramebuffer(GL_FRAMEBUFFER, invalidateCount, invalidate);
}

void BindDefaultFramebufferGLES30()
{
    // A default object that has name 0 leads to the same framebuffer as having no default.
    const GLuint name = s_DefaultFBOGLES30 != nullptr ? s_DefaultFBOGLES30->name : 0;
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, name);
    // Draw buffers are state of the framebuffer object, and color attachment 0 is not a valid
    // choice for framebuffer 0.
    if (name != 0)
    {
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        gGL.glDrawBuffers(1, &drawBuffer);
    }
}

FramebufferObjectGLES30* GetDefaultFramebufferObjectGLES30()
{
    return s_DefaultFBOGLES30;
}

FramebufferObjectGLES30* GetResolveFramebufferObjectGLES30(FramebufferObjectManagerGLES30* manager, GLenum colorFormat,
                                                           GLenum depthFormat, int width, int height)
{
    FramebufferAttachmentsGLES30 key;
    // A format of 0 leaves that part out, so a depth-only request has colorCount 0. At least one
    // format has to be given, or GL reports a missing attachment.
    RenderBufferGLES30* color = colorFormat != 0 ? manager->GetRenderBuffer(colorFormat, width, height) : nullptr;
    key.colorCount = color != nullptr ? 1 : 0;
    key.color[0] = color;
    key.depth = depthFormat != 0 ? manager->GetRenderBuffer(depthFormat, width, height) : nullptr;
    key.face = -1;
    // The render buffers come from the manager's cache, so equal arguments give equal pointers and
    // thus the same framebuffer on the next call.
    return manager->GetFramebufferObject(key, ~0u);
}

RenderSurfaceBase* CreateBackBufferColorSurfaceGLES3()
{
    // A second call frees the earlier placeholder, so pointers returned before must no longer be
    // used.
    delete s_BackBufferColorSurfaceGLES30;
    // The size stays 0 x 0 until SetAsDefaultFBOGLES30 copies in that of the real target.
    s_BackBufferColorSurfaceGLES30 = new DummyRenderSurfaceGLES30(0, 0);
    s_BackBufferColorSurfaceGLES30->backBuffer = true;
    s_BackBufferColorSurfaceGLES30->colorSurface = true;
    return s_BackBufferColorSurfaceGLES30;
}

RenderSurfaceBase* CreateBackBufferDepthSurfaceGLES3()
{
    delete s_BackBufferDepthSurfaceGLES30;
    s_BackBufferDepthSurfaceGLES30 = new DummyRenderSurfaceGLES30(0, 0);
    s_BackBufferDepthSurfaceGLES30->backBuffer = true;
    return s_BackBufferDepthSurfaceGLES30;
}

void ShutdownBackBufferGLES3()
{
    delete s_BackBufferColorSurfaceGLES30;
    delete s_BackBufferDepthSurfaceGLES30;
    s_BackBufferColorSurfaceGLES30 = s_BackBufferDepthSurfaceGLES30 = nullptr;
    // The framebuffer manager owns this object, so it is forgotten here, not deleted.
    s_DefaultFBOGLES30 = nullptr;
}

namespace internal
{
void RegisterExternalFBOGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer)
{
    GetFBOManagerGLES30().GetFramebufferObject(MakeKeyGLES30(color, depth), framebuffer);
}

void SetAsDefaultFBOGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    s_DefaultFBOGLES30 = GetFBOManagerGLES30().GetFramebufferObject(MakeKeyGLES30(color, depth), ~0u);
    GfxDeviceGLES30_SetDefaultFBO(s_DefaultFBOGLES30);
    // The placeholders take the size of the surfaces they stand for, so code that reads width and
    // height from a back-buffer surface gets the real numbers. A null surface leaves the old size.
    if (s_BackBufferColorSurfaceGLES30 != nullptr && color != nullptr)
    {
        s_BackBufferColorSurfaceGLES30->width = color->width;
        s_BackBufferColorSurfaceGLES30->height = color->height;
    }
    if (s_BackBufferDepthSurfaceGLES30 != nullptr && depth != nullptr)
    {
        s_BackBufferDepthSurfaceGLES30->width = depth->width;
        s_BackBufferDepthSurfaceGLES30->height = depth->height;
    }
}

void SetExternalDefaultFBOGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The order matters: the bind reads the default pointer that this call sets.
    SetAsDefaultFBOGLES30(color, depth);
    BindDefaultFramebufferGLES30();
}
} // namespace internal

namespace
{
// A new record for the shell's texture (when it has one) or render buffer,
// under the id of the record passed (a new id without one).
RenderSurfaceGLES30* CreateExternalSurface(RenderSurfaceBase* surface, unsigned texture, unsigned buffer, int width,
                                           int height, GLenum format, int samples, bool backBuffer)
{
    // Reusing the id means that whoever holds it reaches the new texture without being told.
    const TextureID id = surface != nullptr ? surface->textureID : GetRealGfxDevice().CreateTextureID();
    // For a render buffer this stores 0, so the id stops resolving to a texture it had before.
    TextureIdMap::UpdateTexture(id, texture);
    RenderSurfaceGLES30* record;
    // The texture wins when both names are given. The sample count is not passed on, so a texture
    // record has 1.
    if (texture != 0)
        record = new RenderTexture2DGLES30(id, format, width, height, true);
    else
    {
        // A buffer name of 0 makes the constructor allocate a renderbuffer of its own.
        record = new RenderBufferGLES30(format, width, height, samples, buffer);
        // The renderbuffer constructor takes no id; it is stored here so that a later update can
        // reuse it.
        record->textureID = id;
    }
    record->backBuffer = backBuffer;
    return record;
}
} // namespace

RenderSurfaceBase* VexelCreateUpdateExternalColorSurfaceGLES30(RenderSurfaceBase* surface, unsigned texture,
                                                               unsigned buffer, int width, int height, bool is32bit,
                                                               int samples, bool backBuffer)
{
    RenderSurfaceGLES30* record =
        CreateExternalSurface(surface, texture, buffer, width, height,
                              GetColorFormatGLES30(is32bit ? kRTFormatARGB32 : kRTFormatRGB565), samples, backBuffer);
    // Set here and not in the helper, because the helper also makes depth records.
    record->colorSurface = true;
    return record;
}

RenderSurfaceBase* VexelCreateUpdateExternalDepthSurfaceGLES30(RenderSurfaceBase* surface, unsigned texture,
                                                               unsigned buffer, int width, int height, bool is24bit,
                                                               int samples, bool backBuffer)
{
    return CreateExternalSurface(surface, texture, buffer, width, height,
                                 GetDepthStencilFormatGLES30(is24bit ? kDepthFormat24 : kDepthFormat16), samples,
                                 backBuffer);
}

// The device's framebuffer objects over the record go with it, so that a
// later record at the same address cannot meet them.
void VexelDestroyExternalColorSurfaceGLES30(RenderSurfaceBase* surface)
{
    DetachRenderSurfaceGLES30(surface);
    delete static_cast<RenderSurfaceGLES30*>(surface);
}

void VexelDestroyExternalDepthSurfaceGLES30(RenderSurfaceBase* surface)
{
    DetachRenderSurfaceGLES30(surface);
    delete static_cast<RenderSurfaceGLES30*>(surface);
}
