// LowerResBlitTexture: the texture through which the shell draws a frame
// rendered at a lower resolution over the whole screen. It owns no image:
// the shell's blit gives it the size of the frame, its texel size and,
// under its device texture id, the native texture that holds the frame.
// Nothing of it is stored, uploaded or unloaded. The screen manager keeps
// the one instance (ScreenManager::GetBlitTexture).
#pragma once

#include "Runtime/Graphics/Texture.h"

class LowerResBlitTexture : public Texture
{
    VX_DECLARE_OBJECT(LowerResBlitTexture, Texture, 177, false)
public:
    LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode);
    ~LowerResBlitTexture() override;

    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int = 0) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void ApplySettings() override {}
    void UploadToGfxDevice() override {}
    void UnloadFromGfxDevice(bool) override {}
    int GetRuntimeMemorySize() const override { return 0; }
    bool MainThreadCleanup() override;

    // The frame's size in pixels.
    void SetSize(int width, int height);

private:
    int m_Width = 0;
    int m_Height = 0;
};
