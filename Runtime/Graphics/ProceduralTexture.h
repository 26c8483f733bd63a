// ProceduralTexture: the texture that receives one generated output of a
// procedural material. It shows a one-pixel placeholder until the first
// generation, baked pixels when it has them, and the generated pixels the
// substance system hands it.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/SubstanceKit/SubstanceKit.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class ProceduralMaterial;

// The size, mip count and format of baked pixels.
struct TextureParameters
{
    int width = 0;
    int height = 0;
    int mipLevels = 0;
    int textureFormat = kTexFormatCount;

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

// The texture format of a requested output format (0 to 3): 0 gives
// PVRTC_RGBA4, 2 PVRTC_RGB4, every other value RGBA32.
TextureFormat GetSubstanceTextureFormat(int outputFormat, bool unused = false);

class ProceduralTexture : public Texture
{
    VX_DECLARE_OBJECT(ProceduralTexture, Texture, 186, false)
    VX_DECLARE_TRANSFER_REDIRECTS(ProceduralTexture)
public:
    enum UploadState
    {
        kUploadNothing = 0,
        kUploadPlaceholder = 1,
        kUploadBaked = 3,
        kUploadGenerated = 4,
    };
    enum RuntimeFlags
    {
        kFlagUploaded = 0x2,
        kFlagCloneBindsSource = 0x4,
    };

    ProceduralTexture(MemLabelId label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return false; }

    // --- Texture ---
    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_UploadedWidth; }
    int GetDataHeight() const override { return m_UploadedHeight; }
    bool HasMipMap() const override { return m_UploadedMipCount != 1; }
    int CountMipmaps() const override { return m_UploadedMipCount; }
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // --- the output ---
    void FixNormalUsageAndFormatAtRuntime();
    void SetSubstanceShuffledUID(uint32_t identifier);
    uint64_t GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }
    void SetSubstanceTextureUID(uint64_t uid) { m_SubstanceTextureUID = uid; }
    uint32_t GetSubstanceBaseTextureUID() const { return static_cast<uint32_t>(m_SubstanceTextureUID >> 32); }
    uint32_t GetPreLinkUID() const { return m_PreLinkUID; }
    void SetPreLinkUID(uint32_t uid) { m_PreLinkUID = uid; }
    uint64_t GetAlphaSourceUID() const { return m_AlphaSourceUID; }
    void SetAlphaSourceUID(uint64_t uid) { m_AlphaSourceUID = uid; }
    int GetType() const { return m_Type; }
    void SetType(int type) { m_Type = type; }
    int GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(int source) { m_AlphaSource = source; }
    bool GetAlphaSourceIsGrayscale() const { return m_AlphaSourceIsGrayscale; }
    void SetAlphaSourceIsGrayscale(bool grayscale) { m_AlphaSourceIsGrayscale = grayscale; }
    int GetMipmapCount() const { return m_Mipmaps; }
    void SetMipmapCount(int count) { m_Mipmaps = count; }
    int GetSubstanceFormat() const { return m_Format; }
    void SetSubstanceFormat(int format) { m_Format = format; }
    TextureFormat GetRuntimeFormat() const { return m_RuntimeFormat; }
    int GetUploadedFormat() const { return m_UploadedFormat; }

    // --- owner ---
    // Sets the owner when none is set.
    void SetOwner(ProceduralMaterial* owner);
    // The owner while it lives; null without one.
    ProceduralMaterial* GetOwner() const;
    PPtr<ProceduralMaterial> GetSubstanceMaterial() const { return m_SubstanceMaterial; }

    // --- uploads ---
    void UploadSubstanceTexture(SubstanceTexture_& out);
    void UploadWaitingTexture();
    void UploadBakedTexture();
    void RemoveTexture();
    void Invalidate();
    ProceduralTexture* Clone(ProceduralMaterial* owner);
    void AwakeClone();
    int GetUploadState() const { return m_UploadState; }
    int GetRuntimeFlags() const { return m_RuntimeFlags; }
    TextureID GetCloneSource() const { return m_CloneSource; }

    // --- baked pixels ---
    std::vector<uint8_t>& GetBakedData() { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The baked pixels can be uploaded: a known format, a sane size and
    // enough bytes for the mip levels named.
    bool BakedDataIsComplete() const;

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Owner = nullptr;
    int m_OwnerInstanceID = 0;
    uint64_t m_SubstanceTextureUID = 0;
    uint32_t m_PreLinkUID = 0;
    int m_Type = 0;
    int m_AlphaSource = 0;
    uint64_t m_AlphaSourceUID = 0;
    bool m_AlphaSourceIsGrayscale = true;
    int m_Mipmaps = 0;
    int m_RuntimeFlags = 0;
    int m_UploadState = kUploadNothing;
    int m_Format = 0;
    TextureFormat m_RuntimeFormat = kTexFormatRGBA32;
    int m_UploadedWidth = 0;
    int m_UploadedHeight = 0;
    int m_UploadedMipCount = 0;
    int m_UploadedFormat = kTexFormatCount;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    TextureID m_CloneSource = 0;
};

template <class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Type, "Type");
    transfer.Transfer(m_AlphaSource, "AlphaSource");
    transfer.Transfer(m_AlphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Align();
    transfer.Transfer(m_Mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Format, "Format");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    if (m_Format < 0 || m_Format > 3)
        m_Format = 0;
}

// A texture's transfer names its material's pointer type, which needs the
// material complete by the end of the unit; the material includes this
// file for its textures, so it comes after them.
#include "Runtime/Graphics/ProceduralMaterial.h"
