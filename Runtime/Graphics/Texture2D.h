// Texture2D: a texture that holds its pixels in memory: one image (six for
// a cube map) with its mip chain, loaded from files, made in code, edited
// pixel by pixel from scripts, decoded from PNG or JPEG bytes, and
// uploaded to the graphics device. Before an upload it builds what the
// device can take: a resampled copy and a padded copy when the device
// refuses the size (non-power-of-two, or not whole compressed blocks).
// A texture that is not readable drops its memory copy once uploaded.
//
// Stored data comes from outside: on read, sizes, format, image count and
// the byte count are checked against each other and a texture whose data
// does not match is refused (logged, left without data).
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Texture2D : public Texture
{
    VX_DECLARE_OBJECT(Texture2D, Texture, 28, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Texture2D)
public:
    enum CreationFlags
    {
        kMipmapMask = 1,
        kKeepPreviousData = 4,  // keep the device texture of the previous contents
        kUploadFlag2 = 8,       // passed to the device as upload flag 2
    };
    static constexpr int kMaxSide = 10000;

    // What one upload sends: the texture's own data or a copy in its
    // place.
    struct TextureRepresentation
    {
        uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        TextureFormat format = 0;
        int imageSize = 0;
    };

    Texture2D(MemLabelId label, ObjectCreationMode mode);
    ~Texture2D() override;

    // Class hooks: the device's texture reload reaches every texture.
    static void InitializeClass();
    static void CleanupClass();

    // --- Object ---
    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    void Reset() override;
    int GetRuntimeMemorySize() const override { return static_cast<int>(sizeof(*this)); }

    // --- Texture ---
    TextureDimension GetDimension() const override { return static_cast<TextureDimension>(m_TextureDimension); }
    bool ExtractImage(ImageReference* image, int imageIndex = 0) const override;
    TextureID GetUnscaledTextureID() const override
    {
        return m_UnscaledTextureUploaded ? m_UnscaledTexID : m_TexID;
    }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool IsNPOTAllowed() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override;

    // --- added operations ---
    virtual void UploadTexture(bool dontUseSubImage);
    virtual bool InitTexture(int width, int height, TextureFormat format, int flags = kMipmapMask, int imageCount = 1,
                             intptr_t nativeTexture = 0);
    virtual void UpdateImageData();
    virtual void UpdateImageDataDontTouchMipmap();
    virtual void RebuildMipMap();

    int CountDataMipmaps() const;
    TextureFormat GetTextureFormat() const { return m_TextureFormat; }
    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    uint8_t* GetRawImageData(int image = 0);
    const uint8_t* GetRawImageData(int image = 0) const;
    bool HasMemoryCopy() const { return m_ImageData != nullptr; }
    bool IsUploaded() const { return m_TextureUploaded; }
    bool IsUnscaledUploaded() const { return m_UnscaledTextureUploaded; }
    bool HasPowerOfTwoSize() const { return m_PowerOfTwo; }
    bool IsDeviceOnly() const { return m_DeviceOnly; }
    int GetCreationFlags() const { return m_InitFlags; }
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool GetReadAllowed() const { return m_ReadAllowed; }
    // Also clears the process-wide screen-read permission.
    void SetReadAllowed(bool allowed);
    static bool GetScreenReadAllowed() { return s_ScreenReadAllowed; }
    static void SetScreenReadAllowed(bool allowed) { s_ScreenReadAllowed = allowed; }
    // Drops the promise to keep a memory copy: the next upload frees it.
    void SetDeviceOnly();

    // --- script-facing operations, all on the memory copy ---
    void SetPixel(int image, int x, int y, const ColorRGBAf& color);
    void SetPixels(int x, int y, int width, int height, int arraySize, const ColorRGBAf* colors, int mipLevel = 0,
                   int image = 0);
    bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors, int image = 0) const;
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    // out holds the level's width x height colours (the minimum mip size
    // of a compressed format is decoded apart and clipped).
    bool GetPixels32(int mipLevel, ColorRGBA32* out) const;
    void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, bool flipped,
                    bool computeMipMap);
    bool EncodeToPNG(std::vector<uint8_t>& out);
    bool EncodeToJPG(std::vector<uint8_t>& out, int quality);
    bool ResizeWithFormat(int width, int height, TextureFormat format, bool mipmap);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    bool GetWriteImageReference(ImageReference* image, int imageIndex, int mipLevel);
    bool CheckHasPixelData() const;

    // Uploads the textures the loading thread queued; holds the queue's lock
    // through the uploads when they exceed 512 KiB.
    static void IntegrateLoadedImmediately();
    // Whether the queue's lock was held through the last integration.
    static bool LastIntegrationHeldLock();
    static size_t GetPendingUploadCount();

    // The next size the device allows for a side of a format.
    static int GetNextAllowedTextureSize(int size, bool hasMipMap, TextureFormat format);
    // The data level whose size is nearest above (width, height).
    int SourceMipLevelForBlit(int width, int height) const;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // Releases data, representations and device textures.
    void ReleaseAll();
    void DeleteGfxTexture();
    void FreeImageData();
    void UpdatePOTStatus();
    void SetDeviceSizeFromData();
    bool AllocateImageData(size_t bytes, bool fill);
    // Data and texel size agree with the stored fields; false refuses the data.
    bool ValidateReadData(unsigned dataSize) const;
    // A stored dimension that is no texture dimension (or, for a plain 2D
    // texture, above 2D; a texture never given data stores none) becomes
    // 2D with an error.
    void CheckStoredDimension();
    MemLabelId GetDataLabel() const;

    uint8_t* m_ImageData = nullptr;
    size_t m_ImageDataBytes = 0;
    int m_Width = 0;
    int m_Height = 0;
    TextureFormat m_TextureFormat = kTexFormatARGB32;
    int m_CompleteImageSize = 0;
    TextureID m_UnscaledTexID = 0;
    int m_ImageCount = 0;
    int m_TextureDimension = 0;
    int m_GLWidth = 0;
    int m_GLHeight = 0;
    int m_InitFlags = 0;
    bool m_MipMap = false;
    bool m_PowerOfTwo = true;
    bool m_TextureUploaded = false;
    bool m_UnscaledTextureUploaded = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_DeviceOnly = false;

private:
    bool BuildRepresentations(TextureRepresentation& main, TextureRepresentation& unscaled);
    void FreeRepresentation(TextureRepresentation& representation) const;
    bool ExtractImageInternal(ImageReference& destination, bool scale, int image) const;
    bool ExtractCompressedImageInternal(uint8_t* destination, int width, int height, int image) const;
    ImageReference LevelView(int image, int level) const;
    bool BadImageIndex(int image) const { return image < 0 || image >= m_ImageCount; }
    // Levels 0 to CountMipmaps - 1 of the memory copy are addressable.
    bool BadMipLevel(int level) const;
    void RemoveFromPendingUploads();

    static bool s_ScreenReadAllowed;
    bool m_Cleaned = false;
};

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_CompleteImageSize, "m_CompleteImageSize");
    int format = static_cast<int>(m_TextureFormat);
    transfer.Transfer(format, "m_TextureFormat");
    if (transfer.IsReading())
        m_TextureFormat = static_cast<TextureFormat>(format);
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed");
    transfer.Align();
    transfer.Transfer(m_ImageCount, "m_ImageCount");
    transfer.Transfer(m_TextureDimension, "m_TextureDimension");
    if (transfer.IsReading())
        CheckStoredDimension();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    unsigned dataSize = 0;
    if (transfer.IsWriting() && m_ImageData != nullptr)
        dataSize = static_cast<unsigned>(m_CompleteImageSize) * static_cast<unsigned>(m_ImageCount);
    transfer.TransferTypeless(&dataSize, "image data");
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(dataSize, m_ImageData);
        return;
    }
    ReleaseAll();
    if (!ValidateReadData(dataSize) || !AllocateImageData(dataSize, false))
    {
        transfer.TransferTypelessData(dataSize, nullptr);
        m_Width = m_Height = m_CompleteImageSize = m_ImageCount = 0;
        m_MipMap = false;
        SetDeviceSizeFromData();
        return;
    }
    if (m_TextureDimension == kTexDim1D)
        m_TextureDimension = kTexDim2D;
    SetDeviceSizeFromData();
    transfer.TransferTypelessData(dataSize, m_ImageData);
    UpdatePOTStatus();
}
