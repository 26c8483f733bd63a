// GfxDeviceGLES30: the graphics device over OpenGL ES 3. Render targets are
// framebuffer objects of RenderTextureGLES30's manager, bound as soon as
// they change (resolve and read-back by blitting); matrices may live in
// uniform buffers; immediate mode and dynamic geometry draw from the buffer
// pool of DataBuffersGLES30 (or client memory for small batches); meshes
// can be skinned by transform feedback.
#pragma once

#include <memory>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

class DataBufferGLES30;
class DynamicGLES3VBO;
class FramebufferObjectGLES30;
class FramebufferObjectManagerGLES30;
class RenderSurfaceGLES30;

struct DeviceStateGLES30 : DeviceStateGLES
{
    std::unique_ptr<FramebufferObjectManagerGLES30> fboManager;
    FramebufferObjectGLES30* currentFBO = nullptr;  // none: not bound since invalidation, or GL's framebuffer 0
    FramebufferObjectGLES30* defaultFBO = nullptr;  // stands for the back buffer; none: GL's framebuffer 0
    DataBufferGLES30* immediateQuadIndexBuffer = nullptr;
    std::unique_ptr<DynamicGLES3VBO> dynamicVBO;

    ~DeviceStateGLES30() override;
};

class GfxDeviceGLES30 : public GfxDeviceGLES
{
public:
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    void BeforePluginRender() override {}
    void SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel,
                          CubemapFace face) override;
    using GfxDevice::SetRenderTargets;
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dimension, RenderTextureFormat format,
                                                 uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dimension, DepthBufferFormat depthFormat,
                                                 uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}

    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dimension,
                    float bias) override;
    void SetConstantBufferInfo(int id, int size) override;
    void UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* data, int dataSize, int width,
                         int height, TextureFormat format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         TextureUsageMode usageMode, TextureColorSpace colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, uint8_t* data, int dataSize, int mipLevel, int x, int y, int width,
                                int height, TextureFormat format, TextureColorSpace colorSpace) override;
    void UploadTextureCube(TextureID texture, uint8_t* data, int dataSize, int faceDataSize, int size,
                           TextureFormat format, int mipCount, uint32_t uploadFlags,
                           TextureColorSpace colorSpace) override;
    void UploadTexture3D(TextureID texture, uint8_t* data, int dataSize, int width, int height, int depth,
                         TextureFormat format, int mipCount, uint32_t uploadFlags) override;

    VBO* CreateVBO() override;
    DynamicVBO& GetDynamicVBO() override;
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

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

    FramebufferObjectManagerGLES30& GetFBOManager();
    FramebufferObjectGLES30* GetCurrentFBO() const { return m_State30.currentFBO; }
    FramebufferObjectGLES30* GetDefaultFBO() const { return m_State30.defaultFBO; }
    void SetDefaultFBO(FramebufferObjectGLES30* object) { m_State30.defaultFBO = object; }
    DataBufferGLES30* GetImmediateQuadIndexBuffer() const { return m_State30.immediateQuadIndexBuffer; }
    // Forgets every framebuffer object over the surface (binding the
    // default one when the current object is among them).
    void DetachSurface(RenderSurfaceGLES30* surface);
    // Public for the skinning and fixed-function code.
    void ActivateTextureUnitShadowed(int unit) { ActivateTextureUnit(unit); }

protected:
    bool ActiveTargetHasColorForClear() const override;
    int AdjustColorWriteMask(int mask, bool blending) const override;
    bool AlphaTestNearZeroRule() const override { return false; }
    bool BlendEquationNeedsMinMaxCap() const override { return false; }
    void ApplyViewport() override;
    void ApplyScissor() override;
    GLenum TextureTarget(TextureDimension dimension) const override;
    void FinishTextureParams() override {}
    void InvalidateDeviceState() override;
    const GLenum* CompareFunctionTable() const override;
    void OnTextureDeleted() override;

private:
    // Binds the default framebuffer object (GL's framebuffer 0 when none)
    // unless it is current.
    void BindDefaultFBOIfNotCurrent();
    // Binds the current object (GL's framebuffer 0 when none) to GL_FRAMEBUFFER.
    void RebindCurrentFBO();
    bool IsSourceMultisampled() const;

    DeviceStateGLES30 m_State30;
};

GfxDevice* CreateGLES30GfxDevice();
void ActivateTextureUnitGLES3(int unit);
void GLSLUseProgramGLES30(unsigned program);
void GfxDeviceGLES30_SetDefaultFBO(FramebufferObjectGLES30* object);
// DetachSurface on the real device when it is the OpenGL ES 3 one.
void DetachRenderSurfaceGLES30(RenderSurfaceBase* surface);
FramebufferObjectManagerGLES30& GetFBOManagerGLES30();
// Whether the colour input of the next draw comes from the vertices.
void VBOContainsColorGLES30(bool fromVBO);
// Whether the framebuffer object has a colour attachment with storage.
bool HasColorAttachmentGLES30(const FramebufferObjectGLES30* object);
