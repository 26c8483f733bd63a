// Render surfaces of the Metal device and the life of the render encoder
// that draws into the current target: the first draw or clear opens it
// with load and store actions taken from the surfaces, a target switch or
// the frame's end closes it (and generates the mip chain where asked).
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/MetalShim/MetalShim.h"

struct RenderSurfaceMetal
{
    enum Flags
    {
        kSurfaceHasMips = 2,
        kSurfaceSRGB = 4,
        kSurfaceDummy = 64,
        kSurfaceAutoGenMips = 128
    };
    // Load byte 2: the contents need not be loaded; store byte 1: need not
    // be stored.
    enum
    {
        kLoadDiscard = 2,
        kStoreDiscard = 1
    };

    int textureID = 0;
    int width = 0;
    int height = 0;
    int samples = 1;
    int flags = 0;
    uint8_t loadAction = 0;
    uint8_t storeAction = 0;
    bool colorSurface = false;
    bool backBuffer = false;
    std::shared_ptr<mtlshim::Texture> texture;
    // Colour: the single-sample resolve texture; depth: the stencil texture.
    std::shared_ptr<mtlshim::Texture> secondTexture;
};

struct RenderSurfaceDescMetal
{
    int width = 0;
    int height = 0;
    int samples = 1;
    bool backBuffer = false;
};

// A record for the surface (a fresh one for null); no texture is made here.
std::unique_ptr<RenderSurfaceMetal> CreateUpdateRenderSurfaceMetal(std::unique_ptr<RenderSurfaceMetal> surface,
                                                                   bool isColor, int textureID, int flags,
                                                                   const RenderSurfaceDescMetal& desc);
// Makes the surface's texture with the given Metal pixel format, and for a
// multisampled colour surface its resolve texture, for a depth surface with
// a stencil format its stencil texture.
void InitRenderSurfaceMetal(mtlshim::Device& device, RenderSurfaceMetal& surface, int pixelFormat, bool cube,
                            int stencilPixelFormat);
int FullMipChainLengthMetal(int width, int height);

struct FramebufferAttachmentsMetal
{
    RenderSurfaceMetal* color[4];
    RenderSurfaceMetal* depth;
    int colorCount;
    int mipLevel;
    int face;
    int reserved;  // no padding: attachments compare as bytes
};

class RenderTargetsMetal
{
public:
    enum State
    {
        kTargetChosen = 0,
        kEncoderOpen = 1,
        kTargetFinished = 2
    };
    enum ClearFlags
    {
        kClearColor = 1,
        kClearDepth = 2,
        kClearStencil = 4
    };

    static FramebufferAttachmentsMetal MakeAttachments(int count, RenderSurfaceMetal* const* colors,
                                                       RenderSurfaceMetal* depth, int mipLevel, int face);

    void SetCommandBuffer(std::shared_ptr<mtlshim::CommandBuffer> buffer) { m_CommandBuffer = std::move(buffer); }
    // False when the attachments equal the current ones (the encoder stays open).
    bool SetRenderTargets(const FramebufferAttachmentsMetal& attachments);
    void SetRenderTarget(const FramebufferAttachmentsMetal& attachments);
    void FinishCurrentRenderTarget();
    void PrepareRenderTargetIfNeeded();
    // False when the encoder is already open: the caller clears by drawing
    // a quad, as a pass cannot clear once it has begun.
    bool ClearRenderTarget(int flags, const float color[4], float depth, int stencil);
    void SetActiveViewport(const int rect[4]);
    void SetActiveScissor(const int rect[4]);
    void DisableScissor();

    int GetState() const { return m_State; }
    mtlshim::RenderCommandEncoder* GetEncoder() const { return m_Encoder.get(); }
    // Counts the encoders opened: a new encoder may sit where an ended one was.
    unsigned GetEncoderSerial() const { return m_EncoderSerial; }
    const int* GetViewport() const { return m_Viewport; }
    const int* GetScissor() const { return m_Scissor; }
    const FramebufferAttachmentsMetal& GetAttachments() const { return m_FBO; }

private:
    void SetupMetalFBO(int clearFlags, const float color[4], float depth, int stencil);

    FramebufferAttachmentsMetal m_FBO = {};
    int m_Viewport[4] = {};
    int m_Scissor[4] = {};
    int m_State = kTargetChosen;
    unsigned m_EncoderSerial = 0;
    std::shared_ptr<mtlshim::CommandBuffer> m_CommandBuffer;
    std::shared_ptr<mtlshim::RenderCommandEncoder> m_Encoder;
};
