// OpenGL ES 2 render surfaces and the framebuffer cache.
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/GfxDevice/opengles/GLESUtils.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Strict weak ordering over every field that affects how a framebuffer is built. Surfaces are
// compared by address and not by content, so editing a record in place leaves its cached
// framebuffer findable under the same key.
struct AttachmentsCompare
{
    bool operator()(const FramebufferAttachmentsGLES2& a, const FramebufferAttachmentsGLES2& b) const
    {
        // All four colour slots take part even when colorCount is smaller. Unused slots must
        // therefore hold the same value in two keys that are meant to match.
        return std::tie(a.color[0], a.color[1], a.color[2], a.color[3], a.depth, a.colorCount, a.mipLevel, a.face) <
               std::tie(b.color[0], b.color[1], b.color[2], b.color[3], b.depth, b.colorCount, b.mipLevel, b.face);
    }
};

typedef std::map<FramebufferAttachmentsGLES2, GLuint, AttachmentsCompare> FBMapping;

// The target most recently asked for. It may not be bound in GL yet: s_ActiveFBOPrepared tells
// whether PrepareDrawIntoActiveFBO has caught up.
FramebufferAttachmentsGLES2 s_ActiveFBO;
// The target of the last preparation. It lags behind s_ActiveFBO between a target change and the
// next draw or clear, which is what lets a pending discard still reach the old target.
FramebufferAttachmentsGLES2 s_BoundFBO;
FramebufferAttachmentsGLES2 s_DefaultFBO;
// The dummies take the place of null in keys built by MakeKey, so that "no depth" or "no colour"
// has one stable address to look up.
RenderColorSurfaceGLES2 s_DummyColorSurface;
RenderDepthSurfaceGLES2 s_DummyDepthSurface;
// The back buffer's records. Their addresses are part of s_DefaultFBO and never change, while
// SetAsDefaultFBO may overwrite their contents.
RenderColorSurfaceGLES2 s_DefaultColorSurface;
RenderDepthSurfaceGLES2 s_DefaultDepthSurface;
FBMapping* s_FBMapping = nullptr;
// Last requested rectangles, as x, y, width and height. They are kept even while the target is
// unbound, so that binding can apply them.
int s_ActiveViewport[4] = {};
int s_ActiveScissor[4] = {};
bool s_ActiveFBOPrepared = false;
bool s_DefaultFBInited = false;
RenderTextureFormat s_DefaultFBColorFormat = kRTFormatARGB32;
GLuint gDefaultFBO = 0;

// Created on first use, so it doesn't depend on the order in which static objects of different
// source files are constructed.
FBMapping& Mapping()
{
    if (s_FBMapping == nullptr)
        s_FBMapping = new FBMapping();
    return *s_FBMapping;
}

bool SameAttachments(const FramebufferAttachmentsGLES2& a, const FramebufferAttachmentsGLES2& b)
{
    // Equality derived from the ordering: neither key sorts before the other. A field added to
    // AttachmentsCompare is thereby covered here too.
    return !AttachmentsCompare()(a, b) && !AttachmentsCompare()(b, a);
}

// Builds the key of a simple framebuffer with one colour slot, mip level 0 and no particular cube
// face. Null arguments become the dummies, so registering with null and looking up with null reach
// the same entry.
FramebufferAttachmentsGLES2 MakeKey(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    FramebufferAttachmentsGLES2 key;
    key.color[0] = color != nullptr ? color : &s_DummyColorSurface;
    key.depth = depth != nullptr ? depth : &s_DummyDepthSurface;
    key.colorCount = 1;
    key.mipLevel = 0;
    key.face = -1;
    return key;
}

GLuint TextureName(TextureID texture)
{
    return static_cast<GLuint>(TextureIdMap::QueryNativeTexture(texture));
}

// Gives the engine's texture id a GL name if it has none, and records it in TextureIdMap so that
// later TextureName calls find it. An id that already has a name keeps it.
GLuint EnsureTextureName(TextureID texture)
{
    GLuint name = TextureName(texture);
    if (name == 0)
    {
        gGL.glGenTextures(1, &name);
        TextureIdMap::UpdateTexture(texture, name);
    }
    return name;
}

// Maps channel depths to a render texture format by exact match. Bits 5, 6, 5, 0 give RGB565,
// while 5, 6, 5, 8 match no case and fall through to ARGB32, as does 8, 8, 8, 8.
RenderTextureFormat ClassifyFramebufferBits()
{
    int bits[4];
    GetFramebufferChannelBits(bits);
    const int r = bits[0], g = bits[1], b = bits[2], a = bits[3];
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return kRTFormatARGB4444;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return kRTFormatARGB1555;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return kRTFormatRGB565;
    return kRTFormatARGB32;
}

// Marks a record as back buffer, which makes DestroyRenderSurfaceGLES2 refuse it and makes the
// format queries avoid its format field. It leaves the fields specific to colour or depth
// untouched.
void ResetPlaceholder(RenderSurfaceBase& surface, bool color)
{
    surface.textureID = 0;
    surface.width = surface.height = 0;
    surface.samples = 1;
    surface.flags = 0;
    surface.colorSurface = color;
    surface.backBuffer = true;
    surface.shouldDiscard = surface.shouldClear = false;
}

GfxDeviceGLES20& Device()
{
    // The unchecked cast is valid only while the real device is a GfxDeviceGLES20, so nothing in
    // here may run under another device.
    return static_cast<GfxDeviceGLES20&>(GetRealGfxDevice());
}

// With the IMG extension the driver resolves by itself when a texture is attached with a sample
// count. With the Apple extension, ResolveMSAA must copy a multisampled renderbuffer into a second
// framebuffer.
bool ImplicitResolveMSAA()
{
    return gGraphicsCaps.gles.hasImgMSAA;
}

bool ExplicitResolveMSAA()
{
    return gGraphicsCaps.gles.hasAppleMSAA;
}

// Clears whatever the device regards as the current target, so the caller must have bound it
// first. Stencil is cleared together with depth, since one request covers both.
void ClearCurrentFBImpl(bool color, bool depth)
{
    if (!gGraphicsCaps.clearOnFrameStart)
        return;
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    uint32_t flags = 0;
    if (color)
        flags |= kGfxClearColor;
    if (depth)
        flags |= kGfxClearDepth | kGfxClearStencil;
    Device().Clear(flags, black, 1.0f, 0);
}

// Tells the driver that the contents of the bound framebuffer are no longer needed, which spares
// tile-based GPUs from writing them to memory. Does nothing without the extension or when neither
// part is asked for.
void DiscardCurrentFBImpl(bool color, bool depth, GLenum target)
{
    if (!gGraphicsCaps.gles.hasDiscardFramebuffer || (!color && !depth))
        return;
    GLenum attachments[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    const RenderSurfaceBase* active = s_ActiveFBO.color[0];
    // The extension names the buffers of framebuffer 0 differently from those of framebuffer
    // objects. The binding is queried because a back buffer can itself live in a framebuffer
    // object with a nonzero name, and then the attachment names stay right.
    if (active != nullptr && active->backBuffer)
    {
        GLint binding = 0;
        gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
        if (binding == 0)
        {
            attachments[0] = GL_COLOR_EXT;
            attachments[1] = GL_DEPTH_EXT;
            attachments[2] = GL_STENCIL_EXT;
        }
    }
    // The array is ordered colour, depth, stencil. Both parts use all 3 entries, colour alone uses
    // the first, and depth alone starts at index 1 and takes 2, so stencil goes with depth.
    if (color && depth)
        gGL.glDiscardFramebufferEXT(target, 3, attachments);
    else if (color)
        gGL.glDiscardFramebufferEXT(target, 1, attachments);
    else
        gGL.glDiscardFramebufferEXT(target, 2, attachments + 1);
}

// Serves one kind of pending request on the bound target: clears when the argument is true,
// discards otherwise. Each flag served is reset, so a request takes effect once.
void DiscardContentsImpl(bool clear)
{
    // Only the request being served is taken: a pending discard outlives
    // the clear at binding, and is served when rendering moves away.
    const auto take = [clear](RenderSurfaceBase* surface) {
        if (surface == nullptr)
            return false;
        bool& request = clear ? surface->shouldClear : surface->shouldDiscard;
        const bool wanted = request;
        request = false;
        return wanted;
    };
    // Both flags are taken before anything is tested. Joining the two calls with a
    // short-circuiting || would leave the depth request pending whenever colour had one.
    const bool colorFlag = take(s_BoundFBO.color[0]);
    const bool depthFlag = take(s_BoundFBO.depth);
    if (!colorFlag && !depthFlag)
        return;
    if (clear)
        ClearCurrentFBImpl(colorFlag, depthFlag);
    else
        DiscardCurrentFBImpl(colorFlag, depthFlag, GL_FRAMEBUFFER);
}

GLenum TextureTargetOfDimension(TextureDimension dimension)
{
    // Dimensions other than 2D and cube give 0, which the callers take as a sign to skip mipmap
    // generation.
    return dimension == kTexDimCUBE ? GL_TEXTURE_CUBE_MAP : dimension == kTexDim2D ? GL_TEXTURE_2D : 0;
}

// The fields both kinds of record share; samples clamped to the maximum.
template <class Surface>
void FillSurface(Surface& surface, TextureID texture, GLuint buffer, int width, int height, uint32_t flags,
                 int samples, bool color)
{
    surface.textureID = texture;
    surface.width = width;
    surface.height = height;
    // The inner max covers devices that report a maximum of 0. A request of 8 with a maximum of 4
    // gives 4, and a request of 0 gives 1, so samples is at least 1 and "samples > 1" is a
    // sufficient test for multisampling.
    surface.samples = std::max(1, std::min(samples, std::max(1, gGraphicsCaps.gles.maxSamples)));
    surface.flags = flags;
    surface.colorSurface = color;
    // A reused record loses its back buffer mark and any pending requests here. Callers that
    // describe the shell's back buffer set the mark again afterwards.
    surface.backBuffer = surface.shouldDiscard = surface.shouldClear = false;
    surface.buffer = buffer;
}

void FillColorSurface(RenderColorSurfaceGLES2& surface, TextureID texture, GLuint buffer, int width, int height,
                      TextureDimension dimension, uint32_t flags, RenderTextureFormat format, int samples)
{
    FillSurface(surface, texture, buffer, width, height, flags, samples, true);
    surface.format = format;
    surface.dim = dimension;
}

void FillDepthSurface(RenderDepthSurfaceGLES2& surface, TextureID texture, GLuint buffer, int width, int height,
                      uint32_t flags, DepthBufferFormat depthFormat, int samples)
{
    FillSurface(surface, texture, buffer, width, height, flags, samples, false);
    surface.depthFormat = depthFormat;
    // Starts as false and is raised by the creator once it knows that the storage really is
    // packed. GetFBOFromAttachments attaches stencil only when it is set.
    surface.depthWithStencil = false;
}

// Copies the bound multisampled framebuffer into the destination's texture through the Apple
// extension. It reads the current GL binding as its source and leaves different read and draw
// framebuffers bound, so callers that continue must bind again.
void ResolveMSAA(RenderColorSurfaceGLES2* destination)
{
    if (!ExplicitResolveMSAA())
        return;
    // The resolve copies colour only, so a pending depth discard can be served already, while the
    // multisampled framebuffer is still bound as GL_FRAMEBUFFER.
    if (s_BoundFBO.depth != nullptr && s_BoundFBO.depth->shouldDiscard)
    {
        DiscardCurrentFBImpl(false, true, GL_FRAMEBUFFER);
        s_BoundFBO.depth->shouldDiscard = false;
    }
    GLint multisampled = 0;
    // Has to be read before the lookup below, because GetFBOFromAttachments binds the framebuffer
    // it creates when the cache has no match.
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &multisampled);
    const GLuint resolved = internal::GetFBOFromAttachments(
        MakeKey(destination != nullptr ? destination : &s_DummyColorSurface, &s_DummyDepthSurface));
    gGL.glBindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, resolved);
    gGL.glBindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, static_cast<GLuint>(multisampled));
    gGL.glResolveMultisampleFramebufferAPPLE();
    DiscardCurrentFBImpl(true, false, GL_FRAMEBUFFER);
    if (s_BoundFBO.color[0] != nullptr)
        s_BoundFBO.color[0]->shouldDiscard = false;
}

// Tells whether a cached framebuffer uses the surface in any role. Only slots below colorCount
// count, the same range that is attached when the framebuffer is built.
bool SurfaceInAttachments(const FramebufferAttachmentsGLES2& key, const RenderSurfaceBase* surface)
{
    if (key.depth == surface)
        return true;
    for (int i = 0; i < key.colorCount && i < 4; ++i)
        if (key.color[i] == surface)
            return true;
    return false;
}
} // namespace

// Learns which framebuffer the platform bound as default. It must run before the device binds one
// of its own, or that one would be taken for the default. Later calls return at once.
void EnsureDefaultFBInitedGLES2()
{
    if (s_DefaultFBInited)
        return;
    GLint binding = 0;
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
    gDefaultFBO = static_cast<GLuint>(binding);
    // The format and the depth bits are read here because the default framebuffer is known to be
    // bound at this moment.
    s_DefaultFBColorFormat = ClassifyFramebufferBits();
    // Replaces the provisional 0 entered by InitBackBufferGLES2. On platforms whose default
    // framebuffer has a nonzero name, binding 0 would not reach the screen.
    Mapping()[s_DefaultFBO] = gDefaultFBO;
    GfxDeviceGLES20_InitFramebufferDepthFormat();
    s_DefaultFBInited = true;
}

// Format of the active target. A back buffer has no dependable format in its record, so its
// channel bits are asked for again, whereas GetColorFormatGLES20 answers from the value cached at
// initialisation.
RenderTextureFormat GetCurrentFBColorFormatGLES20()
{
    const RenderSurfaceBase* color = s_ActiveFBO.color[0];
    if (color != nullptr && !color->backBuffer)
        return static_cast<const RenderColorSurfaceGLES2*>(color)->format;
    return ClassifyFramebufferBits();
}

RenderTextureFormat GetColorFormatGLES20(const RenderSurfaceBase* surface)
{
    if (surface == nullptr || surface->backBuffer)
        return s_DefaultFBColorFormat;
    return static_cast<const RenderColorSurfaceGLES2*>(surface)->format;
}

// Resets the static records and points active and bound at the back buffer. The returned pointers
// refer to static storage and must not be deleted; their backBuffer mark keeps
// DestroyRenderSurfaceGLES2 away from them.
void InitBackBufferGLES2(RenderSurfaceBase** outColor, RenderSurfaceBase** outDepth)
{
    ResetPlaceholder(s_DummyColorSurface, true);
    ResetPlaceholder(s_DummyDepthSurface, false);
    // The copy must follow the two resets, since the defaults inherit the back buffer mark and the
    // zeroed fields from the dummies.
    s_DefaultColorSurface = s_DummyColorSurface;
    s_DefaultDepthSurface = s_DummyDepthSurface;
    s_DefaultFBO = MakeKey(&s_DefaultColorSurface, &s_DefaultDepthSurface);
    s_ActiveFBO = s_DefaultFBO;
    s_BoundFBO = s_DefaultFBO;
    s_ActiveFBOPrepared = false;
    s_DefaultFBInited = false;
    *outColor = &s_DefaultColorSurface;
    *outDepth = &s_DefaultDepthSurface;
    // A provisional entry, so that a lookup finds framebuffer 0 and doesn't build an object from
    // records without storage. EnsureDefaultFBInitedGLES2 overwrites it with the real binding.
    Mapping()[s_DefaultFBO] = 0;
}

// Makes the back buffer the active target without binding it. The clear request waits in the
// records until PrepareDrawIntoActiveFBO serves it.
void SetBackBufferGLES2(bool clear)
{
    s_DefaultColorSurface.shouldClear = clear;
    s_DefaultDepthSurface.shouldClear = clear;
    s_ActiveFBO = s_DefaultFBO;
    s_ActiveFBOPrepared = false;
}

// Records a new target and returns whether it differs from the active one. No framebuffer is bound
// for it here, so a target that is set and replaced without a draw or clear costs no bind.
bool SetRenderTargetGLES2(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          CubemapFace face, uint32_t)
{
    FramebufferAttachmentsGLES2 key;
    // A count of 0 still gives one slot, but the loop then reads nothing from colors, so a null
    // array is fine in that case. A count of 6 is cut to the 4 slots of the key.
    key.colorCount = std::min(std::max(count, 1), 4);
    for (int i = 0; i < key.colorCount && i < count; ++i)
        key.color[i] = colors[i].object;
    key.depth = depth.object;
    key.mipLevel = mipLevel;
    key.face = face;
    if (SameAttachments(key, s_ActiveFBO))
        return false;
    Device().GetFrameStats().AddRenderTargetChange();
    EnsureDefaultFBInitedGLES2();
    // Must come before s_ActiveFBO changes: the old framebuffer is still bound, and
    // DiscardCurrentFBImpl looks at the active colour surface to choose the attachment names.
    DiscardContentsImpl(false);
    s_ActiveFBO = key;
    s_ActiveFBOPrepared = false;
    return true;
}

namespace internal
{
// Brings GL in line with the recorded target: binds it, applies the stored viewport and scissor,
// serves pending clears and finishes the mip maps of the texture left behind. It works once per
// target change and is cheap to call before each draw.
void PrepareDrawIntoActiveFBO()
{
    if (s_ActiveFBOPrepared)
        return;
    // Set before any work is done, so that a clear issued further down which comes back here
    // returns at once and doesn't recurse.
    s_ActiveFBOPrepared = true;
    // Kept because the next line overwrites the bound target, and the mip map step at the end
    // needs to know which texture was left.
    RenderSurfaceBase* previousColor = s_BoundFBO.color[0];
    s_BoundFBO = s_ActiveFBO;
    // Must come before the bind below, as it takes the framebuffer bound at that moment for the
    // default one.
    EnsureDefaultFBInitedGLES2();
    ForceSetActiveFBO();
    // The clear acts on the bound framebuffer, so it can only follow the bind. Discard requests
    // stay pending for the time when rendering leaves this target.
    DiscardContentsImpl(true);
    if (s_ActiveFBO.depth != nullptr)
        s_ActiveFBO.depth->shouldClear = false;
    if (s_ActiveFBO.color[0] != nullptr)
        s_ActiveFBO.color[0]->shouldClear = false;
    // Automatic mip maps are rebuilt when rendering moves away from a
    // texture.
    if (previousColor != nullptr && previousColor != s_ActiveFBO.color[0] && !previousColor->backBuffer &&
        (previousColor->flags & kSurfaceCreateMipmap) && (previousColor->flags & kSurfaceCreateAutoGenMips))
    {
        const RenderColorSurfaceGLES2* surface = static_cast<const RenderColorSurfaceGLES2*>(previousColor);
        // glGenerateMipmap works on the bound texture, so the old target is bound to unit 0
        // through the device, which goes through its own texture path and not around it.
        Device().SetTexture(kShaderFragment, 0, 0, surface->textureID, surface->dim, INFINITY);
        const GLenum target = TextureTargetOfDimension(surface->dim);
        if (target != 0)
            gGL.glGenerateMipmap(target);
    }
}

// Binds without checking what is bound already. Viewport and scissor are sent again because they
// are context state and not part of a framebuffer, so the values in GL may belong to the previous
// target.
void ForceSetActiveFBO()
{
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, GetFBOFromAttachments(s_ActiveFBO));
    gGL.glViewport(s_ActiveViewport[0], s_ActiveViewport[1], s_ActiveViewport[2], s_ActiveViewport[3]);
    gGL.glScissor(s_ActiveScissor[0], s_ActiveScissor[1], s_ActiveScissor[2], s_ActiveScissor[3]);
}

// Always stores the rectangle, but passes it to GL only when the active target is bound. Otherwise
// it would change the viewport under the old target; ForceSetActiveFBO applies it later.
void SetActiveFBOViewport(int x, int y, int width, int height)
{
    s_ActiveViewport[0] = x;
    s_ActiveViewport[1] = y;
    s_ActiveViewport[2] = width;
    s_ActiveViewport[3] = height;
    if (s_ActiveFBOPrepared)
        gGL.glViewport(x, y, width, height);
}

// Follows the same rule as the viewport: stored at once, sent now or at the next bind.
void SetActiveFBOScissor(int x, int y, int width, int height)
{
    s_ActiveScissor[0] = x;
    s_ActiveScissor[1] = y;
    s_ActiveScissor[2] = width;
    s_ActiveScissor[3] = height;
    if (s_ActiveFBOPrepared)
        gGL.glScissor(x, y, width, height);
}

// Only forgets the names and issues no GL call. The next lookup of a key builds its framebuffer
// afresh.
void ClearFBMapping()
{
    Mapping().clear();
}

void ShutdownFBMapping()
{
    // Cached framebuffers and the shell's share the mapping; the shell's
    // are not the device's to delete, so none is deleted here.
    Mapping().clear();
    // With these flags reset, the next use reads the default framebuffer's binding again and
    // doesn't rely on a name from before the shutdown.
    gDefaultFBO = 0;
    s_DefaultFBInited = false;
    s_ActiveFBOPrepared = false;
}

// Returns the cached framebuffer for the key or builds one. A hit leaves the GL binding alone,
// while a miss leaves the new framebuffer bound, so callers must save the old binding beforehand
// and bind explicitly afterwards.
GLuint GetFBOFromAttachments(const FramebufferAttachmentsGLES2& attachments)
{
    FBMapping& mapping = Mapping();
    FBMapping::const_iterator found = mapping.find(attachments);
    if (found != mapping.end())
        return found->second;

    GLuint framebuffer = 0;
    gGL.glGenFramebuffers(1, &framebuffer);
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    GLenum drawBuffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    // Set when the colour attachment has more than one sample. Depth then can't come from a plain
    // texture, as the samples of all attachments have to agree.
    bool multisampledColor = false;
    for (int i = 0; i < attachments.colorCount && i < 4; ++i)
    {
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
        drawBuffers[i] = attachment;
        const RenderColorSurfaceGLES2* surface = static_cast<const RenderColorSurfaceGLES2*>(attachments.color[i]);
        if (surface == nullptr)
        {
            drawBuffers[i] = GL_NONE;
            continue;
        }
        const GLuint texture = TextureName(surface->textureID);
        // Without a texture the surface's renderbuffer is attached. Depth formats held in a colour
        // record come this way too: they get no colour storage at creation, so with buffer 0 the
        // slot is detached and its draw buffer set to none.
        if (texture == 0 || IsDepthRTFormat(surface->format))
        {
            gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, surface->buffer);
            if (surface->buffer == 0)
                drawBuffers[i] = GL_NONE;
            if (surface->samples > 1 && !ImplicitResolveMSAA())
                multisampledColor = true;
        }
        else if (surface->dim == kTexDimCUBE)
        {
            // A face of -1, as MakeKey sets it, selects the first face, and values above 5 are
            // held at 5, so the sum stays within the six consecutive cube face enums.
            const int face = attachments.face < 0 ? 0 : std::min(attachments.face, 5);
            gGL.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, texture,
                                       attachments.mipLevel);
        }
        else if (surface->samples > 1 && ImplicitResolveMSAA())
        {
            // The IMG extension renders with several samples and resolves into the texture, so no
            // separate resolve framebuffer is needed on this path.
            gExtFuncGLES.Get(gExtFuncGLES.framebufferTexture2DMultisample)(
                GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, attachments.mipLevel, surface->samples);
            multisampledColor = true;
        }
        else
            gGL.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, attachments.mipLevel);
    }
    // The array was filled by slot, with GL_NONE for empty ones, so that each shader output meets
    // the attachment of the same index.
    if (gGraphicsCaps.gles.hasNVDrawBuffers)
        gGL.glDrawBuffersNV(attachments.colorCount, drawBuffers);

    const RenderDepthSurfaceGLES2* depth = static_cast<const RenderDepthSurfaceGLES2*>(attachments.depth);
    if (depth != nullptr)
    {
        const GLuint texture = TextureName(depth->textureID);
        const bool stencil = gGraphicsCaps.hasPackedDepthStencil && depth->depthWithStencil;
        // A depth texture has a single sample per pixel. With multisampled colour the depth
        // renderbuffer is attached instead, whose storage was allocated with the surface's own
        // sample count.
        if (texture != 0 && !multisampledColor)
        {
            gGL.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture, 0);
            // Stencil is attached explicitly even when absent: texture 0 detaches the point. It
            // shares the depth texture only if the storage is packed and the device can use
            // stencil from a depth texture.
            gGL.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D,
                                       stencil && gGraphicsCaps.hasStencilInDepthTexture ? texture : 0, 0);
        }
        else
        {
            gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->buffer);
            // A packed buffer is attached twice, once for depth and once for stencil, since ES 2
            // has no combined attachment point.
            gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                          stencil ? depth->buffer : 0);
        }
    }
    gGL.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    mapping.emplace(attachments, framebuffer);
    return framebuffer;
}

// Enters a framebuffer made elsewhere, so that a later lookup with the same two surfaces returns
// it and builds nothing. An existing entry for the pair is overwritten.
void RegisterExternalFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth, GLuint framebuffer)
{
    Mapping()[MakeKey(color, depth)] = framebuffer;
}

// Makes the given pair the back buffer. Both pointers must be non-null and refer to GLES2 colour
// and depth records, since whole records are copied from them.
void SetAsDefaultFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Copies the contents into the static records and keeps their addresses, so s_DefaultFBO and
    // the handles given out by InitBackBufferGLES2 remain valid.
    std::memcpy(static_cast<void*>(&s_DefaultColorSurface), color, sizeof(RenderColorSurfaceGLES2));
    std::memcpy(static_cast<void*>(&s_DefaultDepthSurface), depth, sizeof(RenderDepthSurfaceGLES2));
    // Looks up the caller's own pair, so a framebuffer registered for it earlier is found and
    // reused. The name is then entered under the default key as well, and two keys share it.
    const GLuint framebuffer = GetFBOFromAttachments(MakeKey(color, depth));
    Mapping()[s_DefaultFBO] = framebuffer;
}

void SetExternalDefaultFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    SetAsDefaultFBO(color, depth);
    // The default is now known explicitly. Marking it as initialised stops
    // EnsureDefaultFBInitedGLES2 from replacing it with whatever happens to be bound.
    s_DefaultFBInited = true;
    // Comes after the copy, which would otherwise overwrite the clear requests set here with the
    // flags of the caller's records.
    SetBackBufferGLES2(true);
}
} // namespace internal

RenderSurfaceHandle GetActiveRenderColorSurfaceGLES2()
{
    return RenderSurfaceHandle(s_ActiveFBO.color[0]);
}

RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES2()
{
    return RenderSurfaceHandle(s_ActiveFBO.depth);
}

bool IsActiveRenderTargetWithColorGLES2()
{
    // A missing colour surface and the back buffer both count as having colour. Only a colour
    // record with a depth format answers false.
    const RenderSurfaceBase* color = s_ActiveFBO.color[0];
    if (color == nullptr || color->backBuffer)
        return true;
    return !IsDepthRTFormat(static_cast<const RenderColorSurfaceGLES2*>(color)->format);
}

bool IsActiveMSAARenderTargetGLES2()
{
    return s_ActiveFBO.color[0] != nullptr && s_ActiveFBO.color[0]->samples > 1;
}

// Creates the record and its GL storage: a renderbuffer when there is no texture id, otherwise a
// 2D or cube texture. Returns null when the device can't render to the format. The caller owns the
// record and frees it through DestroyRenderSurfaceGLES2.
RenderSurfaceBase* CreateRenderColorSurfaceGLES2(TextureID texture, GLuint buffer, int width, int height,
                                                 TextureDimension dimension, uint32_t flags, RenderTextureFormat format,
                                                 int samples)
{
    // The range test must precede the table access, because format is used as an index into
    // supportsRenderTextureFormat.
    if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= kRTFormatCount ||
        !gGraphicsCaps.supportsRenderTextureFormat[format])
        return nullptr;
    RenderColorSurfaceGLES2* surface = new RenderColorSurfaceGLES2();
    FillColorSurface(*surface, texture, buffer, width, height, dimension, flags, format, samples);
    if (texture != 0 && buffer == 0)
        EnsureTextureName(texture);
    // A depth format has no colour storage to allocate. The record alone is enough for the
    // framebuffer code, which sets its draw buffer to none.
    if (IsDepthRTFormat(format))
        return surface;

    // In ES 2 the internal format passed to glTexImage2D must equal the format, so one value
    // serves for both. The half float type is taken from the capabilities because its enum differs
    // between contexts.
    GLenum glFormat = 0, glType = 0;
    switch (format)
    {
    case kRTFormatARGB32: glFormat = GL_RGBA; glType = GL_UNSIGNED_BYTE; break;
    case kRTFormatARGBHalf: glFormat = GL_RGBA; glType = static_cast<GLenum>(gGraphicsCaps.gles.halfFloatType); break;
    case kRTFormatARGB4444: glFormat = GL_RGBA; glType = GL_UNSIGNED_SHORT_4_4_4_4; break;
    case kRTFormatARGB1555: glFormat = GL_RGBA; glType = GL_UNSIGNED_SHORT_5_5_5_1; break;
    case kRTFormatARGBFloat: glFormat = GL_RGBA; glType = GL_FLOAT; break;
    case kRTFormatRGB565: glFormat = GL_RGB; glType = GL_UNSIGNED_SHORT_5_6_5; break;
    case kRTFormatRGFloat: glFormat = GL_RG_EXT; glType = GL_FLOAT; break;
    case kRTFormatRGHalf: glFormat = GL_RG_EXT; glType = static_cast<GLenum>(gGraphicsCaps.gles.halfFloatType); break;
    case kRTFormatRFloat: glFormat = GL_RED_EXT; glType = GL_FLOAT; break;
    case kRTFormatRHalf: glFormat = GL_RED_EXT; glType = static_cast<GLenum>(gGraphicsCaps.gles.halfFloatType); break;
    case kRTFormatR8: glFormat = GL_RED_EXT; glType = GL_UNSIGNED_BYTE; break;
    default: break;
    }
    // sRGB replaces the format chosen above only for ARGB32. With other formats the flag has no
    // effect on the storage.
    if ((flags & kSurfaceCreateSRGB) && format == kRTFormatARGB32)
    {
        glFormat = GL_SRGB_ALPHA_EXT;
        glType = GL_UNSIGNED_BYTE;
    }

    // The allocation and parameter calls below act on the bound texture, so it has to be bound
    // first.
    Device().SetTexture(kShaderFragment, 0, 0, texture, dimension, INFINITY);
    if (dimension == kTexDimCUBE)
    {
        // All six faces need storage of equal size and format before the cube map counts as
        // complete and can be attached.
        for (int face = 0; face < 6; ++face)
            gGL.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, static_cast<GLint>(glFormat), width, height, 0,
                             glFormat, glType, nullptr);
    }
    else if (texture == 0)
    {
        gGL.glGenRenderbuffers(1, &surface->buffer);
        gGL.glBindRenderbuffer(GL_RENDERBUFFER, surface->buffer);
        const GLenum storage = format == kRTFormatARGB32 ? GL_RGBA8_OES : format == kRTFormatRGB565 ? GL_RGB565 : 0;
        const auto multisampleStorage = gExtFuncGLES.Get(gExtFuncGLES.renderbufferStorageMultisample);
        // Multisampled storage needs more than one sample, the capability and a resolved entry
        // point. If one of them is missing, ordinary storage is allocated.
        if (surface->samples > 1 && gGraphicsCaps.hasMultiSample && multisampleStorage != nullptr)
            multisampleStorage(GL_RENDERBUFFER, surface->samples, storage, width, height);
        else
            gGL.glRenderbufferStorage(GL_RENDERBUFFER, storage, width, height);
        // Returns before the mipmap step, which applies to textures only; a renderbuffer has a
        // single level.
        return surface;
    }
    else
    {
        // The default minification filter expects mip maps. Without these settings a texture with
        // only level 0 would be incomplete, and clamping is required for sizes that aren't powers
        // of two in plain ES 2.
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        gGL.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(glFormat), width, height, 0, glFormat, glType, nullptr);
    }
    if (flags & kSurfaceCreateMipmap)
    {
        const GLenum target = TextureTargetOfDimension(dimension);
        if (target != 0)
            gGL.glGenerateMipmap(target);
    }
    return surface;
}

// Creates a depth record and storage for it, as a texture if the id has a GL name and as a
// renderbuffer otherwise. Null is returned only when render to texture is missing.
RenderSurfaceBase* CreateRenderDepthSurfaceGLES2(TextureID texture, GLuint buffer, int width, int height,
                                                 uint32_t flags, DepthBufferFormat depthFormat, int samples)
{
    if (!gGraphicsCaps.hasRenderToTexture)
        return nullptr;
    RenderDepthSurfaceGLES2* surface = new RenderDepthSurfaceGLES2();
    FillDepthSurface(*surface, texture, buffer, width, height, flags, depthFormat, samples);
    if (texture != 0 && buffer == 0)
        EnsureTextureName(texture);

    GLenum storage, texFormat, texType;
    // The choice goes from best to plainest. A 24-bit request takes packed depth and stencil if
    // available, then 24-bit depth alone, then 16 bits. Only the packed case sets
    // depthWithStencil, so only there does the framebuffer get a stencil attachment.
    if (depthFormat == kDepthFormat24 && gGraphicsCaps.hasPackedDepthStencil)
    {
        storage = GL_DEPTH24_STENCIL8_OES;
        texFormat = GL_DEPTH_STENCIL_OES;
        texType = GL_UNSIGNED_INT_24_8_OES;
        surface->depthWithStencil = true;
    }
    else if (depthFormat == kDepthFormat24 && gGraphicsCaps.gles.hasDepth24)
    {
        storage = GL_DEPTH_COMPONENT24_OES;
        texFormat = GL_DEPTH_COMPONENT;
        texType = GL_UNSIGNED_INT;
    }
    else
    {
        // The NV variant also has 16 bits but spreads its precision non-linearly, which helps
        // distant depth values.
        storage = gGraphicsCaps.gles.hasNVDepthNonlinear ? GL_DEPTH_COMPONENT16_NONLINEAR_NV : GL_DEPTH_COMPONENT16;
        texFormat = GL_DEPTH_COMPONENT;
        texType = GL_UNSIGNED_SHORT;
    }

    if (TextureName(texture) != 0)
    {
        GfxDeviceGLES20& device = Device();
        device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, INFINITY);
        gGL.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(texFormat), width, height, 0, texFormat, texType, nullptr);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // Turns sampling into a comparison: the shader gets the result of reference <= stored
        // depth, where otherwise it would get the depth value.
        if (flags & kSurfaceCreateShadowmap)
        {
            gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT);
            gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL);
        }
        // Unbinds the texture again, so that it isn't left on a sampling unit while it is being
        // rendered to.
        device.SetTexture(kShaderFragment, 0, 0, 0, kTexDim2D, INFINITY);
        return surface;
    }
    // Without a depth format the record stays without storage. Its buffer then attaches as
    // nothing, and the surface only fills the depth slot of a key.
    if (depthFormat == kDepthFormatNone)
        return surface;
    gGL.glGenRenderbuffers(1, &surface->buffer);
    gGL.glBindRenderbuffer(GL_RENDERBUFFER, surface->buffer);
    const auto multisampleStorage = gExtFuncGLES.Get(gExtFuncGLES.renderbufferStorageMultisample);
    if (surface->samples > 1 && gGraphicsCaps.hasMultiSample && multisampleStorage != nullptr)
        multisampleStorage(GL_RENDERBUFFER, surface->samples, storage, width, height);
    else
        gGL.glRenderbufferStorage(GL_RENDERBUFFER, storage, width, height);
    return surface;
}

// Deletes the surface, its storage and every cached framebuffer that uses it, then empties the
// handle. Null and back buffer surfaces are left alone.
void DestroyRenderSurfaceGLES2(RenderSurfaceHandle& handle)
{
    RenderSurfaceBase* surface = handle.object;
    if (surface == nullptr || surface->backBuffer)
        return;
    if (surface->textureID != 0)
        Device().DeleteTexture(surface->textureID);

    GLint saved = 0;
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved);
    FBMapping& mapping = Mapping();
    // Keys hold the surface's address. An entry left behind could match a new surface allocated at
    // the same address and return a framebuffer with dead attachments.
    for (FBMapping::iterator it = mapping.begin(); it != mapping.end();)
    {
        if (!SurfaceInAttachments(it->first, surface))
        {
            ++it;
            continue;
        }
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, it->second);
        // Attachments are removed while the framebuffer is bound, as ES 2 detaches deleted objects
        // only from the currently bound one.
        for (int i = 0; i < it->first.colorCount && i < 4; ++i)
            gGL.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
        gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved));
        // If the deleted framebuffer was the bound one, the binding falls back to 0. With saved at
        // 7 and an entry holding 7, saved becomes 0, so later rounds don't bind name 7 again,
        // which could bring it back as an empty object.
        if (static_cast<GLint>(it->second) == saved)
            saved = 0;
        gGL.glDeleteFramebuffers(1, &it->second);
        // erase returns the next iterator. Advancing the old one after the erase would be invalid.
        it = mapping.erase(it);
    }
    // The static keys must not keep a pointer to a record that is about to be deleted, so they are
    // turned back to the default before the delete below.
    if (SurfaceInAttachments(s_ActiveFBO, surface))
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        s_ActiveFBO = s_DefaultFBO;
        s_BoundFBO = s_DefaultFBO;
        internal::ForceSetActiveFBO();
    }
    else if (SurfaceInAttachments(s_BoundFBO, surface))
    {
        s_BoundFBO = s_DefaultFBO;
        internal::ForceSetActiveFBO();
    }
    const GLuint buffer = surface->colorSurface ? static_cast<RenderColorSurfaceGLES2*>(surface)->buffer
                                                : static_cast<RenderDepthSurfaceGLES2*>(surface)->buffer;
    if (buffer != 0)
        gGL.glDeleteRenderbuffers(1, &buffer);
    // The record is deleted through the type it was created with, chosen by colorSurface. The
    // buffer was read above in the same way, because the base type doesn't offer it.
    if (surface->colorSurface)
        delete static_cast<RenderColorSurfaceGLES2*>(surface);
    else
        delete static_cast<RenderDepthSurfaceGLES2*>(surface);
    handle.Reset();
}

// Only notes the requests. The discard is served when rendering leaves the target, and the clear
// when the surface is next bound.
void DiscardContentsGLES2(RenderSurfaceHandle& handle)
{
    RenderSurfaceBase* surface = handle.object;
    if (surface == nullptr)
        return;
    const bool active = surface->colorSurface ? s_ActiveFBO.color[0] == surface : s_ActiveFBO.depth == surface;
    // A discard is noted only for a surface in the active target, since the GL call acts on a
    // bound framebuffer. The clear request below is independent of that.
    surface->shouldDiscard = gGraphicsCaps.gles.hasDiscardFramebuffer && active;
    surface->shouldClear = gGraphicsCaps.clearOnFrameStart;
}

void DiscardDefaultFBODepthIfCurrent()
{
    // Tests the bound target and not the active one, because the discard hits what GL has bound at
    // this moment.
    if (s_BoundFBO.depth == &s_DefaultDepthSurface)
        DiscardCurrentFBImpl(false, true, GL_FRAMEBUFFER);
}

void ResolveColorSurfaceGLES2(RenderSurfaceHandle source, RenderSurfaceHandle destination, GLuint, GLuint)
{
    RenderSurfaceBase* from = source.object;
    RenderSurfaceBase* to = destination.object;
    // The colorSurface test also guards the casts below: a depth record must not be read as a
    // colour record.
    if (from == nullptr || to == nullptr || !from->colorSurface || !to->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    // The source needs a renderbuffer, which is where explicitly resolved samples live, and the
    // destination needs a texture to receive them.
    if (static_cast<RenderColorSurfaceGLES2*>(from)->buffer == 0 || TextureName(to->textureID) == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    ResolveMSAA(static_cast<RenderColorSurfaceGLES2*>(to));
}

// Pixels of a multisampled framebuffer can't be read directly, so they are resolved into a
// temporary single-sample texture, whose framebuffer is left bound for reading. Null means that
// nothing was created and the current binding can be read as it is.
RenderColorSurfaceGLES2* ResolveMSAAForReadback_Setup()
{
    RenderSurfaceBase* active = s_ActiveFBO.color[0];
    if (active == nullptr || active->samples <= 1 || !ExplicitResolveMSAA())
        return nullptr;
    GfxDevice& device = Device();
    // Same size and format as the active target, but one sample, so that the read coordinates of
    // the caller stay valid without scaling.
    RenderColorSurfaceGLES2* temporary = static_cast<RenderColorSurfaceGLES2*>(CreateRenderColorSurfaceGLES2(
        device.CreateTextureID(), 0, active->width, active->height, kTexDim2D, 0, GetColorFormatGLES20(active), 1));
    if (temporary == nullptr)
        return nullptr;
    ResolveMSAA(temporary);
    // The resolve leaves separate read and draw bindings. Binding GL_FRAMEBUFFER sets both to the
    // resolved image.
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, internal::GetFBOFromAttachments(MakeKey(temporary, &s_DummyDepthSurface)));
    return temporary;
}

// Counterpart of the setup. The caller passes the framebuffer it saved before the setup, and a
// null temporary makes this a no-op.
void ResolveMSAAForReadback_Teardown(GLuint framebuffer, RenderColorSurfaceGLES2* temporary)
{
    if (temporary == nullptr)
        return;
    // Restored before the destruction, which saves and restores the binding itself. Were the
    // temporary's framebuffer still bound, that binding would be deleted and end up as 0.
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    RenderSurfaceHandle handle(temporary);
    DestroyRenderSurfaceGLES2(handle);
}

// Copies a rectangle of the bound framebuffer into the lower left corner of the surface's texture.
// The depth handle is unused.
void GrabIntoRenderTextureGLES2(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width, int height)
{
    RenderSurfaceBase* surface = color.object;
    if (surface == nullptr || surface->backBuffer)
        return;
    GLint saved = 0;
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &saved);
    RenderColorSurfaceGLES2* temporary = nullptr;
    RenderSurfaceBase* active = s_ActiveFBO.color[0];
    if (active != nullptr && active->samples > 1 && ExplicitResolveMSAA())
    {
        // A full-size grab resolves straight into the destination and needs no temporary texture.
        // A 100 by 100 part of a larger target fails this test and goes through the temporary,
        // since the resolve handles the whole image.
        if (x == 0 && y == 0 && width == active->width && height == active->height)
        {
            ResolveMSAA(static_cast<RenderColorSurfaceGLES2*>(surface));
            gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(saved));
            return;
        }
        temporary = ResolveMSAAForReadback_Setup();
    }
    Device().SetTexture(kShaderFragment, 0, 0, surface->textureID, kTexDim2D, INFINITY);
    gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Reads from the framebuffer bound now, which is the resolved temporary if one was made, and
    // writes into the texture bound by the SetTexture call above.
    gGL.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    ResolveMSAAForReadback_Teardown(static_cast<GLuint>(saved), temporary);
}

// Sets up a small framebuffer for format probing and leaves it bound for the lifetime of the
// object. The previous bindings are saved first and restored by the destructor, so no other
// framebuffer work should happen in between.
FBColorFormatCheckerGLES2::FBColorFormatCheckerGLES2()
{
    gGL.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_SavedFramebuffer);
    gGL.glGetIntegerv(GL_RENDERBUFFER_BINDING, &m_SavedRenderbuffer);
    gGL.glGenFramebuffers(1, &m_Framebuffer);
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, m_Framebuffer);
    gGL.glGenRenderbuffers(1, &m_DepthBuffer);
    gGL.glBindRenderbuffer(GL_RENDERBUFFER, m_DepthBuffer);
    // The depth buffer has the same 8 by 8 size as the probe texture, because ES 2 demands equal
    // dimensions of all attachments.
    gGL.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, 8, 8);
    gGL.glGenTextures(1, &m_Texture);
}

// Finds out by trying: allocates the texture in the given format, attaches it with the depth
// buffer and asks the driver whether the result is complete. It relies on the framebuffer bound by
// the constructor and can be called repeatedly, as each call redefines the same texture.
bool FBColorFormatCheckerGLES2::CheckFormatSupported(GLenum internalFormat, GLenum format, GLenum type)
{
    gGL.glBindTexture(GL_TEXTURE_2D, m_Texture);
    gGL.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), 8, 8, 0, format, type, nullptr);
    // Filter and wrap modes that need no mip maps, so that a missing level can't be the reason for
    // a negative answer.
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gGL.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gGL.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Texture, 0);
    gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_DepthBuffer);
    const bool complete = gGL.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gGL.glBindTexture(GL_TEXTURE_2D, 0);
    return complete;
}

// Detaches, restores the saved bindings and only then deletes, so the deleted names are no longer
// bound.
FBColorFormatCheckerGLES2::~FBColorFormatCheckerGLES2()
{
    gGL.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gGL.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_SavedFramebuffer));
    gGL.glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(m_SavedRenderbuffer));
    gGL.glDeleteFramebuffers(1, &m_Framebuffer);
    gGL.glDeleteRenderbuffers(1, &m_DepthBuffer);
    gGL.glDeleteTextures(1, &m_Texture);
}

// Describes a colour buffer owned by the shell. A null surface creates a record with a new texture
// id; otherwise the same record is refilled, so pointers to it stay valid when the shell recreates
// its buffers.
RenderSurfaceBase* VexelCreateUpdateExternalColorSurfaceGLES2(RenderSurfaceBase* surface, unsigned texture,
                                                              unsigned buffer, int width, int height, bool is32bit,
                                                              int samples, bool backBuffer)
{
    const TextureID id = surface != nullptr ? surface->textureID : GetRealGfxDevice().CreateTextureID();
    // Points the engine's id at the shell's current GL name. The id stays the same across updates,
    // only the name behind it changes.
    TextureIdMap::UpdateTexture(id, texture);
    RenderColorSurfaceGLES2* record =
        surface != nullptr ? static_cast<RenderColorSurfaceGLES2*>(surface) : new RenderColorSurfaceGLES2();
    FillColorSurface(*record, id, buffer, width, height, kTexDim2D, 0, is32bit ? kRTFormatARGB32 : kRTFormatRGB565,
                     samples);
    // Has to follow the fill, which resets the mark to false.
    record->backBuffer = backBuffer;
    return record;
}

// Depth counterpart of the colour function, with the same reuse of record and texture id. is24bit
// chooses between the 24-bit and 16-bit formats.
RenderSurfaceBase* VexelCreateUpdateExternalDepthSurfaceGLES2(RenderSurfaceBase* surface, unsigned texture,
                                                              unsigned buffer, int width, int height, bool is24bit,
                                                              int samples, bool backBuffer)
{
    const TextureID id = surface != nullptr ? surface->textureID : GetRealGfxDevice().CreateTextureID();
    TextureIdMap::UpdateTexture(id, texture);
    RenderDepthSurfaceGLES2* record =
        surface != nullptr ? static_cast<RenderDepthSurfaceGLES2*>(surface) : new RenderDepthSurfaceGLES2();
    FillDepthSurface(*record, id, buffer, width, height, 0, is24bit ? kDepthFormat24 : kDepthFormat16, samples);
    // A 24-bit depth buffer of the shell is packed with stencil where the
    // device packs them; without this the back buffer would lose its stencil
    // when its framebuffer is built from the attachments.
    record->depthWithStencil = is24bit && gGraphicsCaps.hasPackedDepthStencil;
    record->backBuffer = backBuffer;
    return record;
}

// Frees only the record. The texture and renderbuffer named in it belong to the shell and aren't
// deleted here. Deleting null is harmless.
void VexelDestroyExternalColorSurfaceGLES2(RenderSurfaceBase* surface)
{
    delete static_cast<RenderColorSurfaceGLES2*>(surface);
}

// As for colour, the cast matters: the record must be deleted as the depth type it was allocated
// as.
void VexelDestroyExternalDepthSurfaceGLES2(RenderSurfaceBase* surface)
{
    delete static_cast<RenderDepthSurfaceGLES2*>(surface);
}
