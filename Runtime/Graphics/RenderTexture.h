// RenderTexture: a texture the graphics device renders into. It holds a
// description (size, colour and depth formats, anti-aliasing, mip maps,
// sRGB, dimension) until it is first made the active render target; its
// device surfaces (colour, an explicit resolve surface for multisampling
// without implicit resolve, depth) are created then and destroyed by
// Release, after which the next use creates them again. Every render
// texture that was awoken is on one list, which ReleaseAll walks when the
// device's surfaces are lost. One colour target is current at a time: a
// render texture or the back buffer.
#pragma once

#include <cstdint>

#include "External/facetry/Library/FastPropertyName.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace Facetry
{
class TexEnv;
}

class RenderTexture : public Texture
{
    VX_DECLARE_OBJECT(RenderTexture, Texture, 84, false)
    VX_DECLARE_TRANSFER_REDIRECTS(RenderTexture)
public:
    enum SetActiveFlags
    {
        kFlagDontSetViewport = 1,
        kFlagForceResolve = 2,
        kFlagDontRestoreColor = 4,
        kFlagDontRestoreDepth = 8,
    };

    RenderTexture(MemLabelId label, ObjectCreationMode mode);
    ~RenderTexture() override;

    // Class hooks: the temporary-buffer pool, its collection once per
    // frame, and the device's release of every render texture.
    static void InitializeClass();
    static void CleanupClass();

    // --- Object ---
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    int GetRuntimeMemorySize() const override;

    // --- Texture ---
    TextureDimension GetDimension() const override { return m_Dimension; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // --- description; refused (logged) while the surfaces exist ---
    void SetWidth(int width);
    void SetHeight(int height);
    void SetDepthFormat(DepthBufferFormat format);
    void SetColorFormat(RenderTextureFormat format);
    void SetDimension(TextureDimension dimension);
    void SetAntiAliasing(int samples);
    void SetMipMap(bool mipmap);
    void SetGenerateMips(bool generate) { m_GenerateMips = generate; }
    void SetSRGBReadWrite(bool sRGB);
    void SetVolumeDepth(int depth) { m_VolumeDepth = depth; }
    void SetCreatedFromScript(bool hint) { m_SurfaceHint = hint; }
    void SetDepthSurfaceFlag(bool flag) { m_DepthSurfaceFlag = flag; }

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetAntiAliasing() const { return m_AntiAliasing; }
    int GetVolumeDepth() const { return m_VolumeDepth; }
    RenderTextureFormat GetColorFormat() const { return m_ColorFormat; }
    DepthBufferFormat GetDepthFormat() const { return m_DepthFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGBReadWrite() const { return m_SRGB; }
    bool GetSurfaceHint() const { return m_SurfaceHint; }
    bool GetDepthSurfaceFlag() const { return m_DepthSurfaceFlag; }
    bool IsDepthTexture() const { return m_DepthIsTexture; }
    TextureID GetSecondaryTextureID() const { return m_SecondaryTexID; }

    // --- device surfaces ---
    bool Create();
    bool IsCreated() const { return m_ColorHandle.IsValid() || m_DepthHandle.IsValid(); }
    void DestroySurfaces();
    void Release();
    void ResolveAntiAliasedSurface();
    void DiscardContents();
    void GrabPixels(int x, int y, int width, int height);
    RenderSurfaceHandle GetColorSurfaceHandle() const { return m_ColorHandle; }
    RenderSurfaceHandle GetResolvedColorSurfaceHandle() const { return m_ResolvedColorHandle; }
    RenderSurfaceHandle GetDepthSurfaceHandle() const { return m_DepthHandle; }
    int GetCountedBytes() const { return m_RegisteredSizeForStats; }

    static void ReleaseAll();
    static bool IsEnabled();
    static bool SetActive(RenderTexture* texture, int mipLevel = 0, CubemapFace face = kCubeFaceUnknown,
                          uint32_t flags = 0);
    static bool SetActive(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                          RenderTexture* texture, int mipLevel = 0, CubemapFace face = kCubeFaceUnknown,
                          uint32_t flags = 0);
    static RenderTexture* GetActive();
    static void FindAndSetSRGBWrite(RenderTexture* texture);
    // The render textures that were awoken, oldest first.
    static int GetRenderTextureCount();
    static RenderTexture* GetRenderTextureAt(int index);

    // --- shader side ---
    void UpdateTexelSize();
    void CorrectVerticalTexelSize(bool shouldBePositive);
    void SetGlobalProperty(const char* propertyName);
    // The property's texture environment; null without a global sheet.
    Facetry::TexEnv* SetGlobalProperty(Facetry::FastPropertyName name);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void LinkLast();
    void Unlink();

    int m_Width = 256;
    int m_Height = 256;
    int m_AntiAliasing = 1;
    int m_VolumeDepth = 1;
    RenderTextureFormat m_ColorFormat = kRTFormatARGB32;
    DepthBufferFormat m_DepthFormat = kDepthFormat24;
    TextureDimension m_Dimension = kTexDim2D;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_SurfaceHint = false;
    bool m_DepthSurfaceFlag = false;
    TextureID m_SecondaryTexID = 0;
    RenderSurfaceHandle m_ColorHandle;
    RenderSurfaceHandle m_ResolvedColorHandle;
    RenderSurfaceHandle m_DepthHandle;
    int m_RegisteredSizeForStats = 0;
    bool m_DepthIsTexture = false;
    RenderTexture* m_Previous = nullptr;
    RenderTexture* m_Next = nullptr;
    bool m_Linked = false;
};

template <class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

// Bytes a render texture of the description takes on the device.
int EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat colorFormat,
                              DepthBufferFormat depthFormat, TextureDimension dimension, bool mipmap);
// Discards the contents of a render texture's surfaces, or of the back
// buffer's for null.
void RenderTextureDiscardContents(RenderTexture* texture, bool discardColor, bool discardDepth);
// Null, or the texture with its surfaces created (null when creation
// failed).
RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* texture);

// The render manager's window rectangle (x, y, width, height in pixels):
// where the back buffer is drawn. Until a provider is installed (the render
// manager's), the whole back buffer.
void GetBackBufferWindowRect(int rect[4]);
void SetBackBufferWindowRectProvider(void (*provider)(int rect[4]));
// The size of what rendering goes to: the active render texture, or the
// back buffer's window.
void GetCurrentTargetSize(int& width, int& height);
