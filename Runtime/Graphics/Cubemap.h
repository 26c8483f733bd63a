// Cubemap: six square power-of-two faces held as the six images of a
// Texture2D and uploaded as one cube texture.
#pragma once

#include <vector>

#include "Runtime/Graphics/Texture2D.h"

class Cubemap : public Texture2D
{
    VX_DECLARE_OBJECT(Cubemap, Texture2D, 89, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Cubemap)
public:
    Cubemap(MemLabelId label, ObjectCreationMode mode);

    TextureDimension GetDimension() const override { return kTexDimCUBE; }
    // The image count is always 6, whatever is passed.
    bool InitTexture(int width, int height, TextureFormat format, int flags = kMipmapMask, int imageCount = 6,
                     intptr_t nativeTexture = 0) override;
    void UploadTexture(bool dontUseSubImage) override;
    void RebuildMipMap() override;

    std::vector<PPtr<Texture2D>>& GetSourceTextures() { return m_SourceTextures; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_SourceTextures, "m_SourceTextures");
        transfer.Align();
    }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
