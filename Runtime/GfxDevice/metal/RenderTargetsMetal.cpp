// Render surfaces and the render encoder's life (see RenderTargetsMetal.h).
#include "Runtime/GfxDevice/metal/RenderTargetsMetal.h"

#include <algorithm>
#include <cstring>

// Creates render surfaces and their textures, and opens and ends the render encoder that draws
// into them. Choosing a target only records the attachments; the encoder opens on the first clear
// or on PrepareRenderTargetIfNeeded, because Metal takes clear, load and store choices when a pass
// begins. Both ways lead to SetupMetalFBO, which turns the attachments into a pass and applies the
// stored viewport and scissor. FinishCurrentRenderTarget ends the pass and generates mip maps
// where the surface asks for them. The target state ties these steps together and decides which
// calls take effect.
std::unique_ptr<RenderSurfaceMetal> CreateUpdateRenderSurfaceMetal(std::unique_ptr<RenderSurfaceMetal> surface,
                                                                   bool isColor, int textureID, int flags,
                                                                   const RenderSurfaceDescMetal& desc)
{
    // An existing object is reused, but it is reset to defaults next, so its former textures and
    // actions are dropped.
    if (!surface)
        surface = std::make_unique<RenderSurfaceMetal>();
    *surface = RenderSurfaceMetal();
    surface->width = desc.width;
    surface->height = desc.height;
    surface->colorSurface = isColor;
    surface->backBuffer = desc.backBuffer;
    // A dummy surface keeps its size but has no texture: InitRenderSurfaceMetal returns early for
    // it, and SetupMetalFBO leaves it out of the pass.
    if (flags & RenderSurfaceMetal::kSurfaceDummy)
    {
        surface->samples = 1;
        surface->flags = RenderSurfaceMetal::kSurfaceDummy;
        surface->textureID = 0;
        return surface;
    }
    surface->flags = flags;
    surface->textureID = textureID;
    // A count of 0 becomes 1 and 8 becomes 4.
    surface->samples = std::clamp(desc.samples, 1, 4);
    return surface;
}

// Counts the levels down to a single texel along the larger side: 1024 by 512 gives 11, and a side
// of 5 goes 5, 2, 1 and gives 3. A size of zero still gives 1.
int FullMipChainLengthMetal(int width, int height)
{
    int size = std::max(width, height);
    int levels = 1;
    while (size > 1)
    {
        size >>= 1;
        ++levels;
    }
    return levels;
}

void InitRenderSurfaceMetal(mtlshim::Device& device, RenderSurfaceMetal& surface, int pixelFormat, bool cube,
                            int stencilPixelFormat)
{
    if (surface.flags & RenderSurfaceMetal::kSurfaceDummy)
        return;
    mtlshim::TextureDescriptor desc;
    desc.textureType = cube ? 5 : (surface.samples > 1 ? 4 : 2);
    desc.width = surface.width;
    desc.height = surface.height;
    desc.depth = 1;
    desc.pixelFormat = pixelFormat;
    desc.arrayLength = 1;
    desc.mipmapLevelCount =
        (surface.flags & RenderSurfaceMetal::kSurfaceHasMips) ? FullMipChainLengthMetal(surface.width, surface.height) : 1;
    desc.sampleCount = std::min(surface.samples, 4);
    surface.texture = device.newTextureWithDescriptor(desc);
    // The meaning of secondTexture depends on the surface: for a multisampled colour surface it is
    // the single-sample texture the pass resolves into, for a depth surface it is the separate
    // stencil texture. SetupMetalFBO relies on this split.
    if (surface.colorSurface && surface.samples > 1)
    {
        mtlshim::TextureDescriptor resolve = desc;
        resolve.sampleCount = 1;
        resolve.textureType = 2;
        surface.secondTexture = device.newTextureWithDescriptor(resolve);
    }
    else if (!surface.colorSurface && stencilPixelFormat != 0)
    {
        mtlshim::TextureDescriptor stencil = desc;
        stencil.pixelFormat = stencilPixelFormat;
        surface.secondTexture = device.newTextureWithDescriptor(stencil);
    }
}

FramebufferAttachmentsMetal RenderTargetsMetal::MakeAttachments(int count, RenderSurfaceMetal* const* colors,
                                                                RenderSurfaceMetal* depth, int mipLevel, int face)
{
    FramebufferAttachmentsMetal fbo;
    // SetRenderTargets compares these records with memcmp, so padding and unused colour slots must
    // hold the same bytes each time. Build the records here rather than by hand.
    std::memset(static_cast<void*>(&fbo), 0, sizeof(fbo));
    fbo.colorCount = std::clamp(count, 0, 4);
    // A null array is allowed and leaves the slots empty.
    for (int i = 0; i < fbo.colorCount; ++i)
        fbo.color[i] = colors != nullptr ? colors[i] : nullptr;
    fbo.depth = depth;
    fbo.mipLevel = std::max(mipLevel, 0);
    fbo.face = std::clamp(face, 0, 5);
    return fbo;
}

bool RenderTargetsMetal::SetRenderTargets(const FramebufferAttachmentsMetal& attachments)
{
    // Choosing the current target again does nothing, so an open encoder goes on and the pass is
    // not split.
    if (std::memcmp(&attachments, &m_FBO, sizeof(m_FBO)) == 0)
        return false;
    SetRenderTarget(attachments);
    return true;
}

void RenderTargetsMetal::SetRenderTarget(const FramebufferAttachmentsMetal& attachments)
{
    // Must come before m_FBO is replaced, since finishing reads the old first colour surface to
    // generate its mip maps.
    FinishCurrentRenderTarget();
    m_FBO = attachments;
    const RenderSurfaceMetal* first = m_FBO.colorCount > 0 ? m_FBO.color[0] : nullptr;
    // The size follows the chosen mip level: a 1024 by 512 surface at level 3 gives 128 by 64. The
    // cap of 30 keeps the shift count valid for a 32-bit int.
    const int w = first != nullptr ? first->width >> std::min(m_FBO.mipLevel, 30) : 0;
    const int h = first != nullptr ? first->height >> std::min(m_FBO.mipLevel, 30) : 0;
    const int rect[4] = {0, 0, w, h};
    std::copy(rect, rect + 4, m_Viewport);
    std::copy(rect, rect + 4, m_Scissor);
    m_State = kTargetChosen;
}

void RenderTargetsMetal::FinishCurrentRenderTarget()
{
    // With no encoder open there is nothing to end, so repeated calls are harmless and a target
    // that was chosen but never drawn to gets no pass.
    if (m_State != kEncoderOpen)
        return;
    // Metal allows one open encoder per command buffer, so the render encoder has to end before
    // the blit encoder is requested.
    m_Encoder->endEncoding();
    m_Encoder.reset();
    RenderSurfaceMetal* first = m_FBO.colorCount > 0 ? m_FBO.color[0] : nullptr;
    const int autoMips = RenderSurfaceMetal::kSurfaceHasMips | RenderSurfaceMetal::kSurfaceAutoGenMips;
    // Both flags must be set; a surface that has mip levels but not the automatic flag keeps
    // whatever they contain.
    if (first != nullptr && first->texture && (first->flags & autoMips) == autoMips && m_CommandBuffer)
    {
        std::shared_ptr<mtlshim::BlitCommandEncoder> blit = m_CommandBuffer->blitCommandEncoder();
        blit->generateMipmapsForTexture(first->texture.get());
        blit->endEncoding();
    }
    m_State = kTargetFinished;
    // Cleared only after the mip maps are done. The stored record then no longer matches the
    // target just finished, so SetRenderTargets accepts that target again.
    m_FBO.color[0] = nullptr;
    m_FBO.depth = nullptr;
}

void RenderTargetsMetal::PrepareRenderTargetIfNeeded()
{
    if (m_State == kEncoderOpen)
        return;
    const float none[4] = {0, 0, 0, 0};
    // The clear values are placeholders: with no clear flags, each attachment is loaded or
    // discarded as its surface asks.
    SetupMetalFBO(0, none, 1.0f, 0);
}

bool RenderTargetsMetal::ClearRenderTarget(int flags, const float color[4], float depth, int stencil)
{
    // Clearing is a load action of the pass, so it is possible only between choosing a target and
    // opening its encoder. False means nothing was cleared here.
    if (m_State != kTargetChosen)
        return false;
    SetupMetalFBO(flags, color, depth, stencil);
    return true;
}

void RenderTargetsMetal::SetActiveViewport(const int rect[4])
{
    // Stored even without an encoder; SetupMetalFBO applies it when one opens. The scissor works
    // the same way.
    std::copy(rect, rect + 4, m_Viewport);
    if (m_Encoder)
        m_Encoder->setViewport(rect[0], rect[1], rect[2], rect[3], 0.0, 1.0);
}

void RenderTargetsMetal::SetActiveScissor(const int rect[4])
{
    std::copy(rect, rect + 4, m_Scissor);
    if (m_Encoder)
        m_Encoder->setScissorRect(rect[0], rect[1], rect[2], rect[3]);
}

void RenderTargetsMetal::DisableScissor()
{
    const RenderSurfaceMetal* first = m_FBO.colorCount > 0 ? m_FBO.color[0] : nullptr;
    const int rect[4] = {0, 0, first != nullptr ? first->width : 0, first != nullptr ? first->height : 0};
    std::copy(rect, rect + 4, m_Scissor);
}

void RenderTargetsMetal::SetupMetalFBO(int clearFlags, const float color[4], float depth, int stencil)
{
    if (!m_CommandBuffer)
        return;  // no frame is being recorded: nothing can be encoded
    mtlshim::RenderPassDescriptor pass;
    for (int i = 0; i < m_FBO.colorCount; ++i)
    {
        RenderSurfaceMetal* surface = m_FBO.color[i];
        if (surface == nullptr || !surface->texture)
            continue;
        mtlshim::RenderPassAttachmentDescriptor& a = pass.colorAttachments[i];
        a.texture = surface->texture;
        a.slice = m_FBO.face;
        a.level = m_FBO.mipLevel;
        std::copy(color, color + 4, a.clearColor);
        // A requested clear wins over a discard, and the old contents are loaded only when neither
        // applies.
        a.loadAction = (clearFlags & kClearColor) ? mtlshim::kLoadClear
                       : surface->loadAction == RenderSurfaceMetal::kLoadDiscard ? mtlshim::kLoadDontCare
                                                                                 : mtlshim::kLoadLoad;
        // Discard is tested first, so a discarded multisampled surface is not resolved either.
        if (surface->storeAction == RenderSurfaceMetal::kStoreDiscard)
            a.storeAction = mtlshim::kStoreDontCare;
        else if (surface->samples <= 1)
            a.storeAction = mtlshim::kStoreStore;
        else
        {
            a.storeAction = mtlshim::kStoreMultisampleResolve;
            a.resolveTexture = surface->secondTexture;
        }
        // The actions serve one pass and go back to 0 once read, so a discard must be requested
        // again for the next one.
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
    RenderSurfaceMetal* ds = m_FBO.depth;
    if (ds != nullptr)
    {
        // Multisampled depth and stencil are never stored, so their contents end with the pass.
        const int store = (ds->storeAction == RenderSurfaceMetal::kStoreDiscard || ds->samples > 1)
                              ? mtlshim::kStoreDontCare
                              : mtlshim::kStoreStore;
        // Depth and stencil have separate clear flags: clearing depth alone still loads or
        // discards the stencil.
        auto loadFor = [ds, clearFlags](int flag) {
            return (clearFlags & flag) ? mtlshim::kLoadClear
                   : ds->loadAction == RenderSurfaceMetal::kLoadDiscard ? mtlshim::kLoadDontCare
                                                                        : mtlshim::kLoadLoad;
        };
        if (ds->texture)
        {
            pass.depthAttachment.texture = ds->texture;
            pass.depthAttachment.slice = m_FBO.face;
            pass.depthAttachment.clearDepth = depth;
            pass.depthAttachment.loadAction = loadFor(kClearDepth);
            pass.depthAttachment.storeAction = store;
        }
        if (ds->secondTexture)
        {
            pass.stencilAttachment.texture = ds->secondTexture;
            pass.stencilAttachment.slice = m_FBO.face;
            pass.stencilAttachment.clearStencil = static_cast<uint32_t>(stencil);
            pass.stencilAttachment.loadAction = loadFor(kClearStencil);
            pass.stencilAttachment.storeAction = store;
        }
        ds->loadAction = 0;
        ds->storeAction = 0;
    }
    m_Encoder = m_CommandBuffer->renderCommandEncoderWithDescriptor(pass);
    // The number changes with each encoder opened here, which tells a new encoder from the one
    // before it.
    ++m_EncoderSerial;
    m_State = kEncoderOpen;
    // A new encoder knows nothing of rectangles set earlier, so both are sent again.
    m_Encoder->setViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3], 0.0, 1.0);
    m_Encoder->setScissorRect(m_Scissor[0], m_Scissor[1], m_Scissor[2], m_Scissor[3]);
}
