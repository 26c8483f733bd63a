// GfxDeviceGLES20: the graphics device over OpenGL ES 2. Render targets go
// through the framebuffer cache of RenderTextureGLES20 (bound lazily before
// the next clear or draw), vertex buffers through VBOGLES20, texture uploads
// through TexturesGLES20; immediate mode streams 124-byte vertices through
// the shared dynamic buffer.
#pragma once

#include <memory>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"

class DynamicGLES2VBO;

// Adds what only this device needs to the state shared by the GLES devices, so code written
// against DeviceStateGLES keeps working on the base part.
struct DeviceStateGLES20 : DeviceStateGLES
{
    GLuint helperFBO[2] = {};  // scratch framebuffers of resolve, read-back and grab
    // Buffer name 0 is never handed out by glGenBuffers, so 0 here means that no index buffer
    // exists yet.
    GLuint immediateQuadIndexBuffer = 0;
    // DynamicGLES2VBO is only forward-declared in this header. A unique_ptr can delete its object
    // only where the type is complete, so code that destroys this struct must see the full
    // definition.
    std::unique_ptr<DynamicGLES2VBO> dynamicVBO;
    bool textureUploadFinishIssued = false;
};

class GfxDeviceGLES20 : public GfxDeviceGLES
{
public:
    GfxDeviceGLES20();
    // Has to be defined out of line, in a source file that includes the full DynamicGLES2VBO. An
    // inline or defaulted body here would make every includer instantiate the deletion of an
    // incomplete type.
    ~GfxDeviceGLES20() override;

    void BeforePluginRender() override;
    // Declaring this override hides the base class overloads of the same name, and the using
    // declaration after it brings them back. Without it, calls through this class with another
    // argument list would not compile.
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel,
                          CubemapFace face) override;
    using GfxDevice::SetRenderTargets;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dimension, RenderTextureFormat format,
                                                 uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dimension, DepthBufferFormat depthFormat,
                                                 uint32_t createFlags) override;
    // The handle is passed by reference so that it can be emptied. DestroyRenderSurfaceGLES2
    // resets it after deleting the record, but leaves null handles and back buffer surfaces as
    // they are.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    // Changing flags later has no effect on this device. The flags of a surface are the ones
    // stored in its record when it was created.
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}

    // Surface creation in RenderTextureGLES20.cpp also relies on this call to bind a texture to
    // unit 0 right before it issues glTexImage2D or glGenerateMipmap, which act on the bound
    // texture.
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dimension,
                    float bias) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* data, int dataSize, int width,
                         int height, TextureFormat format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         TextureUsageMode usageMode, TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, uint8_t* data, int dataSize, int mipLevel, int x, int y, int width,
                                int height, TextureFormat format, TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, uint8_t* data, int dataSize, int faceDataSize, int size,
                           TextureFormat format, int mipCount, uint32_t uploadFlags,
                           TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID, uint8_t*, int, int, int, int, TextureFormat, int, uint32_t) override;

    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;
    // Null tells the caller that no skinning data exists on this device. The four functions below
    // are empty to match, so calling them changes nothing.
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

    void BeginFrame() override;
    void EndFrame() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ReloadResources() override;

    void ImmediateEnd() override;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    RenderTextureFormat GetDefaultRTFormat() const override;
    RenderTextureFormat GetDefaultHDRRTFormat() const override;

    // Reads the bound framebuffer's depth bits into the framebuffer depth
    // format (0 none, 1 16-bit, 2 24-bit).
    void InitFramebufferDepthFormat();

protected:
    void PrepareForClear() override;
    bool ActiveTargetHasColorForClear() const override;
    int AdjustColorWriteMask(int mask, bool blending) const override;
    // This and the next override are fixed answers for decisions taken in the shared base code,
    // and they don't depend on device state.
    bool AlphaTestNearZeroRule() const override { return true; }
    bool BlendEquationNeedsMinMaxCap() const override { return true; }
    // A viewport can be set while its target is still unbound. SetActiveFBOViewport stores the
    // rectangle for that case and ForceSetActiveFBO replays it at binding. The scissor works the
    // same way.
    void ApplyViewport() override;
    void ApplyScissor() override;
    GLenum TextureTarget(TextureDimension dimension) const override;
    void FinishTextureParams() override;
    void InvalidateDeviceState() override;
    void PrepareDrawTarget() override;
    const GLenum* CompareFunctionTable() const override;

private:
    void EnsureHelperFBOs();
    // Before replacing an existing texture, once per frame, where the
    // driver needs uploads to wait for rendering.
    void PrepareTextureUpload(TextureID texture);

    // Destroyed before the base class destructor runs, so the base destructor must not reach for
    // anything kept in here.
    DeviceStateGLES20 m_State20;
};

// A free function, so that EnsureDefaultFBInitedGLES2 can call it without naming the device. It is
// called there while the default framebuffer is still bound, because the depth bits are read from
// the bound framebuffer.
void GfxDeviceGLES20_InitFramebufferDepthFormat();
// Whether the colour input of the next draw comes from the vertices.
void VBOContainsColorGLES20(bool fromVBO);
