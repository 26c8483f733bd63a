// Texture3D: a volume of power-of-two sides (up to 1024) in an
// uncompressed format, with an optional 3D mip chain; level 0 first, each
// level's slices one after another. Stored data is checked on read and
// refused when its byte count does not match its sides and format.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Keeps a volume's sides, format, mip flag and texel bytes together, along with a flag for whether
// a device texture has been made from them. Transfer carries the same fields in the same order
// both ways. On a read it drops the device texture and the old buffer, checks the new description,
// and only then allocates and fills m_Data. A read that is refused, empty or out of memory ends
// with zero sides and a zero byte count.
class Texture3D : public Texture
{
    VX_DECLARE_OBJECT(Texture3D, Texture, 117, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Texture3D)
public:
    static constexpr int kMaxSide = 1024;

    Texture3D(MemLabelId label, ObjectCreationMode mode);
    ~Texture3D() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    bool MainThreadCleanup() override;
    // Counts the texel bytes only, not the extra pixel that Transfer allocates behind them.
    int GetRuntimeMemorySize() const override { return static_cast<int>(m_DataSize); }

    TextureDimension GetDimension() const override { return kTexDim3D; }
    bool ExtractImage(ImageReference* image, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDepth() const { return m_Depth; }
    bool HasMipMap() const override { return m_MipMap; }
    int CountMipmaps() const override;
    void UnloadFromGfxDevice(bool forceUnloadAll) override;
    void UploadToGfxDevice() override { UploadTexture(true); }

    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipmap);
    void UpdateImageData(bool rebuildMipMaps);
    void RebuildMipMap();
    bool UploadTexture(bool dontUseSubImage);

    TextureFormat GetTextureFormat() const { return m_Format; }
    uint8_t* GetImageData() { return m_Data; }
    unsigned GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_TextureUploaded; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The bytes of every level of a volume; 0 for one that is refused.
    static uint64_t CalculateMipOffset3D(int width, int height, int depth, TextureFormat format, int levels);
    // Judges the byte count against the sides and format members, so those must have been read
    // before the call.
    bool ValidateReadData(unsigned dataSize) const;
    void FreeData();
    void DeleteGfxTexture();

    int m_Width = 0;
    int m_Height = 0;
    int m_Depth = 0;
    TextureFormat m_Format = kTexFormatARGB32;
    uint8_t* m_Data = nullptr;
    unsigned m_DataSize = 0;
    bool m_MipMap = false;
    bool m_TextureUploaded = false;
};

template <class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_Format, "m_Format");
    transfer.Transfer(m_MipMap, "m_MipMap");
    // The bool just before is narrower than the count that follows, so the stream is padded here;
    // reading and writing must both pass this point.
    transfer.Align();
    transfer.Transfer(m_DataSize, "m_DataSize");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    // Stays 0 when there is no buffer, so a null m_Data is never paired with a nonzero count. On a
    // read it also starts at 0, and the next call fills it in.
    unsigned dataSize = transfer.IsWriting() && m_Data != nullptr ? m_DataSize : 0;
    transfer.TransferTypeless(&dataSize, "image data");
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(dataSize, m_Data);
        return;
    }
    // The members already describe the new volume, so the old device texture and buffer no longer
    // match them.
    DeleteGfxTexture();
    FreeData();
    // The check comes before the allocation, so a refused count never sizes a buffer. A count of 0
    // takes the same path, even if it is valid.
    if (!ValidateReadData(dataSize) || dataSize == 0)
    {
        transfer.TransferTypelessData(dataSize, nullptr);
        m_Width = m_Height = m_Depth = 0;
        m_DataSize = 0;
        return;
    }
    // One pixel of slack follows the data: 256 bytes of a 4-byte format get 260. m_DataSize does
    // not include it.
    m_Data = static_cast<uint8_t*>(VX_MALLOC_ALIGNED(kMemTexture, dataSize + GetBytesFromTextureFormat(m_Format), 32));
    if (m_Data == nullptr)
    {
        transfer.TransferTypelessData(dataSize, nullptr);
        m_Width = m_Height = m_Depth = 0;
        m_DataSize = 0;
        return;
    }
    // Both divisions need nonzero sides, so this must stay behind the refusal above. Depth plays
    // no part: 64 by 32 gives 1/64 and 1/32.
    SetTexelSize(1.0f / static_cast<float>(m_Width), 1.0f / static_cast<float>(m_Height));
    transfer.TransferTypelessData(dataSize, m_Data);
}
